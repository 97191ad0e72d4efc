/*
 * Checks the program's skin pictures, menus, caption bar, shadows and updater start by driving the
 * real widgets under Qt Test. Expected pictures are read straight from the program folder by
 * PictureFile or ScreenPicture and compared with the path a control reports or with what Grab
 * paints. The tests share the RenderManager singleton, whose root folder initTestCase sets, so a
 * test that changes the root has to put it back before its first check can fail. Links go to an
 * opener that only records them in opened_, and tests that read this list clear it first. Where a
 * command opens a modal message box, a timer set beforehand reads and closes it.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <clocale>

#include "AboutBox.h"
#include "CaptionBar.h"
#include "LookSettings.h"
#include "job/Paths.h"
#include "PictureButton.h"
#include "RenderManager.h"
#include "ShadowWindow.h"
#include "SkinComboBox.h"
#include "SkinMenu.h"
#include "SkinRowPictures.h"
#include "UpdaterLaunch.h"

using namespace lexaro;

namespace {

// A main window that counts close requests and refuses them, as the real one
// does while it asks the user.
class CountingWindow : public QWidget {
public:
    int closeRequests = 0;

protected:
    // Ignoring the event makes close() leave the window visible, so one window can take several
    // requests in a row and each is counted once.
    void closeEvent(QCloseEvent* event) override {
        ++closeRequests;
        event->ignore();
    }
};

// The folder constant has to end with a slash, since the path is simply appended. A missing file
// gives a null image, which callers test for. The fixed format matches the one Grab uses, so
// images can be compared directly.
QImage PictureFile(const QString& relative) {
    return QImage(QString(LEXARO_APP_DIR) + relative).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The picture file as the screen shows it: the @2x file on a 2x screen.
QImage ScreenPicture(const QString& relative) {
    if (qApp->devicePixelRatio() < 2) return PictureFile(relative);
    QString twice = relative;
    twice.insert(twice.lastIndexOf('.'), "@2x");
    QImage image = PictureFile(twice);
    // Marks the image as twice as dense, like the one Grab makes on such a screen.
    image.setDevicePixelRatio(2);
    return image;
}

// What the widget paints itself, on a transparent canvas (no window
// background), at the screen's pixel density.
QImage Grab(QWidget* widget) {
    const qreal ratio = qApp->devicePixelRatio();
    QImage image(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    // Empty flags leave out both the window background and the children, so only the widget's own
    // painting is compared.
    widget->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

}  // namespace

class LookTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the other slots. The opener is static and captures this
    // object, so it serves each caption bar made later in the run.
    void initTestCase() {
        RenderManager::instance().setRoot(LEXARO_APP_DIR);
        CaptionBar::setUrlOpener([this](const QUrl& url) { opened_ << url; });
    }

    void appMenuHasNineEntriesInOrder() {
        CountingWindow window;
        CaptionBar caption(&window);
        const auto menu = caption.buildAppMenu();
        struct Entry {
            int id;
            const char* text;
        };
        // A null text marks a separator, whose id is not compared. The ids do not follow the order
        // on screen: 32779 comes first and 32778 second to last.
        const Entry expected[] = {{32779, "User manual"},        {32785, "Technical support"},
                                  {0, nullptr},                  {32784, "Check for Updates…"},
                                  {32787, "Visit product page"}, {0, nullptr},
                                  {32786, "Follow us"},          {32778, "About Lexaro"},
                                  {32788, "Quit"}};
        const QList<QAction*> actions = menu->actions();
        // A failed QCOMPARE leaves the test at once, so the loop below cannot index past the end
        // of a shorter menu.
        QCOMPARE(actions.size(), 9);
        for (int i = 0; i < 9; ++i) {
            if (!expected[i].text) {
                QVERIFY2(actions[i]->isSeparator(), qPrintable(QString("entry %1").arg(i)));
                continue;
            }
            QCOMPARE(SkinMenu::idOf(actions[i]), expected[i].id);
            QCOMPARE(actions[i]->text(), QString(expected[i].text));
            QVERIFY2(!actions[i]->icon().isNull(), expected[i].text);
        }
    }

    void menuItemsHaveTheirSkinHeights() {
        SkinMenu menu("Res/ListCtrl/Menu/");
        menu.appendItem(32780, "Delete", "Res/ListCtrl/Menu/delete.png");
        menu.appendSeparator();
        menu.appendItem(32781, "Open Source File", "Res/ListCtrl/Menu/pdf.png");
        // The menu is not shown here, so it is styled and sized by hand before its entry
        // rectangles are read.
        menu.ensurePolished();
        menu.adjustSize();
        const QList<QAction*> actions = menu.actions();
        QCOMPARE(menu.actionGeometry(actions[0]).height(), 24);
        QCOMPARE(menu.actionGeometry(actions[1]).height(), 3);
        const int textWidth = QFontMetrics(menu.font()).horizontalAdvance("Open Source File");
        // An entry needs at least 37 pixels beyond its text. The bound is a minimum because the
        // longest entry or the style may make the menu wider.
        QVERIFY(menu.actionGeometry(actions[2]).width() >= textWidth + 37);
        QCOMPARE(SkinMenu::idOf(actions[2]), 32781);
    }

    // Takes the three ways to close in turn. Each has to reach the window's closeEvent exactly
    // once, so the count goes 1, 2, 3, and a request sent twice would show up too.
    void quitCloseButtonAndBarCloseSendCloseRequest() {
        CountingWindow window;
        window.resize(786, 572);
        // Made with new because the window, its parent, deletes it. Tests that keep the bar on the
        // stack declare it after the window, so that it is destroyed first.
        auto* caption = new CaptionBar(&window);
        caption->setGeometry(0, 0, 786, CaptionBar::kHeight);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTest::mouseClick(caption->closeButton(), Qt::LeftButton);
        QCOMPARE(window.closeRequests, 1);
        caption->onCommand(CaptionBar::ID_QUIT);
        QCOMPARE(window.closeRequests, 2);
        caption->close();
        QCOMPARE(window.closeRequests, 3);
        // The window decided to stay, and so does its bar.
        QVERIFY(window.isVisible());
        // The last request went to the bar itself. If the bar closed on its own, a window that
        // refused would be left without one.
        QVERIFY(caption->isVisible());
    }

    void captionButtonsKeepToTheRightEdge() {
        CountingWindow window;
        auto* caption = new CaptionBar(&window);
        window.show();
        // The wide and the narrow window width, the same two that collapseSwapsTheShadowPair uses.
        for (int width : {786, 537}) {
            caption->resize(width, CaptionBar::kHeight);
            const QRect close = caption->closeButton()->geometry();
            const QRect max = caption->maxButton()->geometry();
            const QRect min = caption->minButton()->geometry();
            const QRect option = caption->optionButton()->geometry();
            // QRect::right() is the last column inside the rectangle. In a bar 786 wide the last
            // column is 785, so 784 leaves one column free beside the close button.
            QCOMPARE(close.right(), width - 2);
            QCOMPARE(max.right(), close.left() - 1);  // maximise between minimise and close
            // With right() one less than the neighbour's left(), the buttons touch without a gap
            // or an overlap. From left to right they are option, minimise, maximise and close.
            QCOMPARE(min.right(), max.left() - 1);
            QCOMPARE(option.right(), min.left() - 1);
            QCOMPARE(max.width(), close.width());
            QCOMPARE(min.width(), close.width());
            QCOMPARE(option.width(), close.width());
        }
    }

    void menuCommandsOpenTheirAddresses() {
        CountingWindow window;
        CaptionBar caption(&window);
        // The addresses are set here, so the checks do not depend on a configuration file or on
        // the defaults.
        LinkSettings links;
        links.supportAddress = "help@example.org";
        links.productSite = "www.example.org/lexaro";
        links.followUsPage = "https://social.example.org/velmora";
        caption.setLinks(links);

        // Earlier tests may have left entries in the shared list.
        opened_.clear();
        caption.onCommand(CaptionBar::ID_TECHNICAL_SUPPORT);
        caption.onCommand(CaptionBar::ID_VISIT_PRODUCT_PAGE);
        caption.onCommand(CaptionBar::ID_FOLLOW_US);
        caption.onCommand(CaptionBar::ID_USER_MANUAL);
        caption.onCommand(12345);  // unknown: nothing
        // Five commands but four addresses: the unknown id adds nothing and shifts nothing.
        QCOMPARE(opened_.size(), 4);

        const QUrl mail = opened_[0];
        QCOMPARE(mail.scheme(), QString("mailto"));
        QCOMPARE(mail.path(), QString("help@example.org"));
        // Query keys are matched with their case, so "subject" and "Body" have to be written as
        // the link has them.
        const QUrlQuery query(mail);
        QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded), QString("Hello"));
        QCOMPARE(query.queryItemValue("Body", QUrl::FullyDecoded), QString("This is a test"));
        QCOMPARE(opened_[1], QUrl("https://www.example.org/lexaro"));
        QCOMPARE(opened_[2], QUrl("https://social.example.org/velmora"));
        QCOMPARE(opened_[3], QUrl::fromLocalFile(QString(LEXARO_APP_DIR) + "Res/Operation manual/manual.html"));
        QVERIFY(QFile::exists(opened_[3].toLocalFile()));
    }

    void missingManualIsReportedAndNothingOpens() {
        QTemporaryDir emptyFolder;
        // An empty folder as root makes the manual missing without touching the real files.
        RenderManager::instance().setRoot(emptyFolder.path());
        CountingWindow window;
        CaptionBar caption(&window);
        opened_.clear();
        QString shown;
        // The command blocks in the message box's own event loop, so the answer is queued first
        // and runs inside that loop. Without a box, shown stays empty and the comparison below
        // fails.
        QTimer::singleShot(0, [&shown] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->windowTitle() + "|" + box->text();
                box->accept();
            }
        });
        caption.onCommand(CaptionBar::ID_USER_MANUAL);
        // Put back before the checks: a failed one returns at once, and later tests would then
        // look for their pictures in the empty folder.
        RenderManager::instance().setRoot(LEXARO_APP_DIR);
        // The temporary path has no slash at its end, so the expected text also shows that one is
        // put between root and file.
        QCOMPARE(shown, "Lexaro|The user manual is missing (" + emptyFolder.path() +
                            "/Res/Operation manual/manual.html). Please reinstall Lexaro.");
        QVERIFY(opened_.isEmpty());
    }

    void everyNamedPictureExists() {
        QStringList names;
        const QStringList fourStates = {"normal.png", "hover.png", "down.png", "disable.png"};
        const QStringList threeStates = {"normal.png", "hover.png", "down.png"};
        // Only collects the paths; the loop further down loads them, so the lists can be extended
        // without adding checks.
        auto folder = [&](const QString& path, const QStringList& files) {
            for (const QString& file : files) names << "Res/" + path + "/" + file;
        };
        for (const char* button : {"AddFiles", "Remove", "CleanAll", "Convert", "OptionPanel", "SuperLink"})
            folder(QString("Status/") + button, fourStates);
        folder("Status/Convert", {"cancel.png"});
        for (const char* button : {"Brown", "Reveal", "Apply to All", "All Pages", "Custom"})
            folder(QString("Option/") + button, fourStates);
        folder("Option/ComboBox", {"frameBorderEffect_normalDraw.png", "frameBorderEffect_mouseDownDraw.png",
                                   "frameBorderEffect_mouseDownDraw2.png", "inputbtn_normal.png",
                                   "inputbtn_highlight.png", "inputbtn_down.png", "inputbtn_disable.png",
                                   "listitem_select.png", "docx.png", "txt.png"});
        folder("ListCtrl/bk", {"item_bg_selected.png", "item_bg_hover.png"});
        folder("ListCtrl/pdf", threeStates);
        // This folder has no disabled picture; rowPictureNamesMapToExistingFiles expects the
        // normal one in its place.
        folder("ListCtrl/remove", threeStates);
        for (const char* format : {"doc", "txt", "html", "rtf", "search"})
            folder(QString("ListCtrl/") + format, fourStates);
        folder("ListCtrl/status", {"waiting.png", "success.png", "failure.png", "converting.png", "1.png", "2.png",
                                   "3.png", "4.png", "5.png", "6.png", "7.png"});
        const QStringList menuSkin = {"menu_left_bg.png", "menu_right_bg.png", "menu_selected.png",
                                      "menu_separtor.png"};
        folder("ListCtrl/Menu", QStringList({"delete.png", "pdf.png", "dir.png", "docx.png"}) + menuSkin);
        for (const char* button : {"Option", "Min", "Exit"}) folder(QString("Caption/") + button, threeStates);
        folder("Caption/menu", QStringList({"manual.png", "feedback.png", "update.png", "website.png",
                                            "followus.png", "about.png", "quit.png"}) + menuSkin);
        folder("About", {"app.png", "tarkel.png"});
        folder("NoItemUI", {"default_pdf.png", "default_eye.png"});
        folder("NoItemUI/AddFiles", {"normal_2.png", "hover_2.png", "down_2.png"});
        folder("decrypt", {"bk.png"});
        folder("Shadow", {"up.png", "down.png", "left.png", "right.png", "up_min.png", "down_min.png"});

        for (const QString& name : names) {
            const QImage once = PictureFile(name);
            QVERIFY2(!once.isNull(), qPrintable(name));
            QString twiceName = name;
            twiceName.insert(twiceName.lastIndexOf('.'), "@2x");
            // The dense file has to be exactly twice as large each way: 16 x 16 asks for 32 x 32.
            // A missing one has the size 0 x 0 and fails here too.
            QCOMPARE(PictureFile(twiceName).size(), once.size() * 2);
        }
        // The shadows have the canvas sizes their windows are made with.
        QCOMPARE(PictureFile("Res/Shadow/up.png").size(), QSize(834, 24));
        QCOMPARE(PictureFile("Res/Shadow/left.png").size(), QSize(24, 572));
        // The widths are the window plus 24 on both sides: 24 + 537 + 24 = 585 for the narrow one
        // and 24 + 786 + 24 = 834 for the wide one. 572 is the window height.
        QCOMPARE(PictureFile("Res/Shadow/down_min.png").size(), QSize(585, 24));
        QVERIFY(QFile::exists(QString(LEXARO_APP_DIR) + "Res/Operation manual/manual.html"));
    }

    void linkSettingsComeFromTheConfigurationFile() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The folder is still empty, so this gives the built-in values.
        const LinkSettings defaults = LinkSettings::load(folder.path() + '/');
        QVERIFY(defaults.releaseBaseUrl.endsWith("/release/lexaro-windows/"));
        QVERIFY(!defaults.supportAddress.isEmpty());

        QFile conf(folder.path() + "/lexaro.conf");
        QVERIFY(conf.open(QIODevice::WriteOnly));
        // Names two of the settings and leaves out productSite, to show that a partial file
        // replaces only what it mentions.
        conf.write("[Links]\nReleaseBaseUrl=https://mirror.example.net/release/lexaro-windows/\n"
                   "SupportAddress=desk@example.net\n");
        // Closing writes out the buffered text, which load would otherwise not find in the file.
        conf.close();
        const LinkSettings loaded = LinkSettings::load(folder.path() + '/');
        QCOMPARE(loaded.releaseBaseUrl, QString("https://mirror.example.net/release/lexaro-windows/"));
        QCOMPARE(loaded.supportAddress, QString("desk@example.net"));
        QCOMPARE(loaded.productSite, defaults.productSite);
    }

    void aboutBoxShowsVersionAndClosesOnEnterOrEscape() {
        AboutBox about;
        // launchUpdater expects the same version as its first argument, so a new version number
        // has to change both tests.
        QCOMPARE(about.versionLine()->text(), QString("Version 2.8.0.1"));
        QCOMPARE(about.nameLine()->text(), QString("Lexaro"));
        QCOMPARE(about.windowTitle(), QString("About"));
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QTest::keyClick(&about, Qt::Key_Return);
        QVERIFY(!about.isVisible());
        QCOMPARE(about.result(), int(QDialog::Accepted));
        // The same box is opened again, so this also covers showing it after it was accepted once.
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QTest::keyClick(&about, Qt::Key_Escape);
        QVERIFY(!about.isVisible());
    }

    // A package install (a folder not writable, or under /usr/) is updated
    // by the package manager: the menu says so and starts no updater.
    void checkForUpdateOnASystemWideInstallSaysSo() {
        QTemporaryDir writable;
        // Three cases: a writable folder may update itself, one under /usr/ may not, and neither
        // may one that does not exist.
        QVERIFY(selfUpdateAllowed(writable.path()));
        QVERIFY(!selfUpdateAllowed("/usr/lib/lexaro/"));
        QVERIFY(!selfUpdateAllowed(writable.path() + "/missing/"));
        CountingWindow window;
        CaptionBar caption(&window);
        // Sets the folder by hand, so the outcome does not depend on where the test itself runs.
        caption.setUpdateFolder("/usr/lib/lexaro/");
        QString shown;
        // Queued before the command for the same reason as in
        // missingManualIsReportedAndNothingOpens: the box blocks until it is answered.
        QTimer::singleShot(0, [&shown] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->accept();
            }
        });
        caption.onCommand(CaptionBar::ID_CHECK_FOR_UPDATE);
        QCOMPARE(shown, QString("Lexaro is installed system-wide; update it with your package manager."));
    }

    void captionDoubleClickAsksToMaximise() {
        CountingWindow window;
        CaptionBar caption(&window);
        caption.setGeometry(0, 0, 600, CaptionBar::kHeight);
        QSignalSpy asked(&caption, &CaptionBar::maximiseToggleRequested);
        // The point lies in the free part of a bar 600 wide, well away from the buttons at its
        // right edge. The bar only emits the request; nothing here resizes the window.
        QTest::mouseDClick(&caption, Qt::LeftButton, Qt::NoModifier, QPoint(200, 20));
        QCOMPARE(asked.count(), 1);
    }

    // Qt Test calls this before launchUpdater and then runs that test once per row, with the row's
    // value fetched by QFETCH.
    void launchUpdater_data() {
        QTest::addColumn<bool>("show");
        QTest::newRow("silent at start") << false;
        QTest::newRow("from the menu") << true;
    }

    void launchUpdater() {
        QFETCH(bool, show);
        const QString folder = QString::fromStdString(AppFolder());
        QVERIFY(QFile::exists(folder + "vantrel"));
        QTemporaryDir scratch;
        const QString out = scratch.filePath("verdict");
        // On Linux this link leads to the running test program, whose path is expected among the
        // arguments.
        const QString self = QFile::symLinkTarget("/proc/self/exe");
        // The order matters, as the whole list is compared. The last argument is the only one that
        // differs between the two rows: "1" from the menu, "0" at start.
        const QStringList expected = {"2.8.0.1",           self, LinkSettings::load(folder).releaseBaseUrl,
                                      "App_Update.xml", "Lexaro for windows", show ? "1" : "0"};
        // A started process inherits the environment, so these are set before the launch: the file
        // for the verdict and the expected arguments, one to a line.
        qputenv("LOOK_STANDIN_OUT", out.toLocal8Bit());
        qputenv("LOOK_STANDIN_EXPECT", expected.join('\n').toLocal8Bit());
        // Checks the argument list alone first, so a wrong list is told apart from a failed start.
        QCOMPARE(updaterArguments(show, self, expected[2]), expected);

        // The namespace is needed because this slot has the same name and would hide the function.
        QVERIFY(lexaro::launchUpdater(show));
        // A true result only tells that the start worked. The verdict comes later from another
        // process, so the file is polled for up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 20000);
        QFile verdict(out);
        QVERIFY(verdict.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(verdict.readAll()), QString("ok"));
    }

    void launchUpdaterWithoutUpdaterIsSilent() {
        const QString updater = QString::fromStdString(AppFolder()) + "vantrel";
        const QString parked = updater + ".parked";
        // Moves the updater aside for a moment instead of deleting it, since launchUpdater needs
        // it in the same folder.
        QVERIFY(QFile::rename(updater, parked));
        // The result is kept and checked only after the file is back, so a failure here cannot
        // leave the folder without its updater.
        const bool started = lexaro::launchUpdater(true);
        QVERIFY(QFile::rename(parked, updater));
        QVERIFY(!started);
    }

    void convertButtonShowsItsStatePictures() {
        QWidget panel;
        auto* convert = new PictureButton(&panel);
        convert->setBitmapFolder("Res/Status/Convert");
        convert->sizeToPicture();
        QCOMPARE(convert->size(), PictureFile("Res/Status/Convert/normal.png").size());
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        // The real pointer may happen to be over the button, so the test starts from a known
        // state. The events are sent directly, which makes them take effect at once.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(convert, &leave);
        QCOMPARE(convert->currentPicture(), QString("Res/Status/Convert/normal.png"));
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(convert, &enter);
        QCOMPARE(convert->currentPicture(), QString("Res/Status/Convert/hover.png"));
        // Pressed wins over hover: the pointer is still inside when down.png is expected.
        convert->setDown(true);
        QCOMPARE(convert->currentPicture(), QString("Res/Status/Convert/down.png"));
        convert->setDown(false);

        // No leave event was sent, so this also shows that disabled wins over hover.
        convert->setEnabled(false);
        QCOMPARE(convert->currentPicture(), QString("Res/Status/Convert/disable.png"));
        // What is painted is that picture, pixel for pixel.
        QCOMPARE(Grab(convert), ScreenPicture("Res/Status/Convert/disable.png"));
        // Guards the comparison above, which would prove little if both states looked alike.
        QVERIFY(Grab(convert) != ScreenPicture("Res/Status/Convert/normal.png"));
    }

    // There is no picture of its own for checked; the button uses the pressed one and keeps it
    // after the click.
    void checkButtonShowsDownWhenChecked() {
        PictureButton allPages;
        allPages.setBitmapFolder("Res/Option/All Pages");
        allPages.setCheckBox(true);
        QCOMPARE(allPages.currentPicture(), QString("Res/Option/All Pages/normal.png"));
        allPages.click();
        QVERIFY(allPages.isChecked());
        QCOMPARE(allPages.currentPicture(), QString("Res/Option/All Pages/down.png"));
    }

    void missingPictureLeavesTheControlBlank() {
        // A missing file still gives a valid pointer, to an empty picture, so callers test
        // isNull() on the picture. It has to be released like any other, and the release sets the
        // caller's pointer to null.
        SkinPicture* missing = RenderManager::instance().getImage("Res/Nowhere/normal.png");
        QVERIFY(missing);
        QVERIFY(missing->isNull());
        RenderManager::instance().releaseImage(missing);
        QVERIFY(!missing);

        QWidget panel;
        auto* button = new PictureButton(&panel);
        button->setBitmapFolder("Res/Nowhere");
        button->resize(40, 20);
        const QImage painted = Grab(button);
        // One pixel with any alpha fails the test, so a placeholder or a frame would be noticed.
        for (int y = 0; y < painted.height(); ++y)
            for (int x = 0; x < painted.width(); ++x) QCOMPARE(qAlpha(painted.pixel(x, y)), 0);

        TopShadow shadow(&panel);
        RenderManager::instance().setRoot(QDir::tempPath());  // no pictures at all
        const QImage empty = Grab(&shadow);
        // Put back before the check, which would leave the test on failure with the wrong root in
        // place.
        RenderManager::instance().setRoot(LEXARO_APP_DIR);
        // Samples the middle of the bottom row, the part of the top shadow that lies next to the
        // window.
        QCOMPARE(empty.pixel(empty.width() / 2, empty.height() - 1), QColor(Qt::transparent).rgba());
    }

    void cacheSharesOnePicturePerPath() {
        RenderManager& cache = RenderManager::instance();
        // Other users may already hold pictures, so the counts are compared with this start value
        // and not with zero.
        const int before = cache.cachedCount();
        SkinPicture* first = cache.getImage("Res/ListCtrl/pdf/normal.png");
        // Backslashes have to lead to the same entry as slashes, or the picture would be loaded
        // and counted twice.
        SkinPicture* second = cache.getImage("Res\\ListCtrl\\pdf\\normal.png");
        QCOMPARE(first, second);
        QVERIFY(!first->isNull());
        QCOMPARE(cache.cachedCount(), before + 1);
        cache.releaseImage(first);
        // The first release leaves the picture cached because second still uses it; only the last
        // one drops the entry.
        QCOMPARE(cache.cachedCount(), before + 1);
        cache.releaseImage(second);
        QCOMPARE(cache.cachedCount(), before);
    }

    void rowPictureNamesMapToExistingFiles() {
        struct Case {
            const char* name;
            PictureState state;
            const char* path;
        };
        // Covers the rules of the mapping: "docx" uses the folder "doc", "remove" falls back to
        // its normal picture when disabled, and status pictures ignore the state, so "waiting"
        // stays the same under Hover. The animation frames end at "7"; "8" and unknown formats
        // give an empty path.
        const Case cases[] = {
            {"remove", PictureState::Hover, "Res/ListCtrl/remove/hover.png"},
            {"remove", PictureState::Disable, "Res/ListCtrl/remove/normal.png"},
            {"pdf", PictureState::Down, "Res/ListCtrl/pdf/down.png"},
            {"docx", PictureState::Disable, "Res/ListCtrl/doc/disable.png"},
            {"html", PictureState::Normal, "Res/ListCtrl/html/normal.png"},
            {"search", PictureState::Hover, "Res/ListCtrl/search/hover.png"},
            {"success", PictureState::Normal, "Res/ListCtrl/status/success.png"},
            {"waiting", PictureState::Hover, "Res/ListCtrl/status/waiting.png"},
            {"7", PictureState::Normal, "Res/ListCtrl/status/7.png"},
            {"selected", PictureState::Normal, "Res/ListCtrl/bk/item_bg_selected.png"},
            {"8", PictureState::Normal, ""},
            {"pptx", PictureState::Normal, ""},
        };
        for (const Case& c : cases) {
            QCOMPARE(rowPicturePath(c.name, c.state), QString(c.path));
            // An empty path means there is nothing to draw, so no file is looked for.
            if (*c.path) QVERIFY2(!PictureFile(c.path).isNull(), c.path);
        }
        QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        drawRowPicture(painter, QRect(0, 0, 40, 40), "pptx");  // unknown: nothing, no crash
        drawRowPicture(painter, QRect(12, 12, 16, 16), "success");
        painter.end();
        QCOMPARE(qAlpha(canvas.pixel(1, 1)), 0);
        // The picture starts at (12, 12), so canvas pixel (20, 20) is its pixel (8, 8). The corner
        // checked before lies outside it and shows that nothing was drawn by the unknown name.
        QCOMPARE(canvas.pixel(20, 20), PictureFile("Res/ListCtrl/status/success.png").pixel(8, 8));
    }

    // Run by the second test entry with QT_SCALE_FACTOR=2.
    void highDensityScreenGetsTwicePictures() {
        if (qApp->devicePixelRatio() < 2) QSKIP("needs a 2x screen");
        RenderManager& cache = RenderManager::instance();
        SkinPicture* convert = cache.getImage("Res/Status/Convert/normal.png");
        QCOMPARE(convert->image().devicePixelRatio(), 2.0);
        // The logical size stays that of the plain file while the pixels come from the dense one,
        // so layouts are the same on both screens: a 100 x 30 button holds 200 x 60 pixels.
        QCOMPARE(convert->size(), PictureFile("Res/Status/Convert/normal.png").size());
        QCOMPARE(convert->image().size(), PictureFile("Res/Status/Convert/normal@2x.png").size());
        cache.releaseImage(convert);
    }

    void formatBoxDrawsItsStatePictures() {
        SkinComboBox combo;
        combo.addSkinItem("Micorsoft Word(.docx)", "Res/Option/ComboBox/docx.png", 0);
        QCOMPARE(combo.currentButtonPicture(), QString("Res/Option/ComboBox/inputbtn_normal.png"));
        QCOMPARE(combo.currentFramePicture(), QString("Res/Option/ComboBox/frameBorderEffect_normalDraw.png"));
        combo.setEnabled(false);
        QCOMPARE(combo.currentButtonPicture(), QString("Res/Option/ComboBox/inputbtn_disable.png"));
        // The box takes its size from the frame picture, so replacing that file also changes the
        // layout.
        QCOMPARE(combo.sizeHint(), PictureFile("Res/Option/ComboBox/frameBorderEffect_normalDraw.png").size());
    }

    void collapseSwapsTheShadowPair() {
        // Without translucent windows there is nothing to check, so the test is skipped and not
        // failed.
        if (!ShadowWindows::supported()) QSKIP("this desktop cannot show translucent windows");
        QWidget window(nullptr, Qt::FramelessWindowHint);
        window.setGeometry(200, 150, 786, 572);
        // Made before the window is shown; the checks below expect the shadows to appear along
        // with it.
        ShadowWindows shadows(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QVERIFY(shadows.up()->isVisible() && shadows.down()->isVisible());
        QVERIFY(!shadows.upMin()->isVisible() && !shadows.downMin()->isVisible());
        QVERIFY(shadows.left()->isVisible() && shadows.right()->isVisible());
        const QPoint origin = window.mapToGlobal(QPoint(0, 0));
        // The top shadow starts 24 pixels left of and above the window and spans both corners, 24
        // + 786 + 24 = 834. The side shadows only cover the window's height of 572, so the corners
        // are not drawn twice.
        QCOMPARE(shadows.up()->geometry(), QRect(origin.x() - 24, origin.y() - 24, 24 + 786 + 24, 24));
        QCOMPARE(shadows.down()->geometry(), QRect(origin.x() - 24, origin.y() + 572, 834, 24));
        QCOMPARE(shadows.left()->geometry(), QRect(origin.x() - 24, origin.y(), 24, 572));
        QCOMPARE(shadows.right()->geometry(), QRect(origin.x() + 786, origin.y(), 24, 572));

        window.resize(537, 572);
        // Changes which top and bottom pair is visible. The window has its new width by then, and
        // the right shadow has to follow to 537.
        shadows.setExpanded(false);
        QVERIFY(!shadows.up()->isVisible() && !shadows.down()->isVisible());
        QVERIFY(shadows.upMin()->isVisible() && shadows.downMin()->isVisible());
        QCOMPARE(shadows.upMin()->geometry(), QRect(origin.x() - 24, origin.y() - 24, 585, 24));
        QCOMPARE(shadows.right()->geometry().left(), origin.x() + 537);

        window.resize(786, 572);
        shadows.setExpanded(true);
        QVERIFY(shadows.up()->isVisible() && !shadows.upMin()->isVisible());

        window.move(260, 190);  // they follow the window
        // Read again after the move, since origin still holds the old position.
        const QPoint moved = window.mapToGlobal(QPoint(0, 0));
        QCOMPARE(shadows.left()->geometry().topLeft(), QPoint(moved.x() - 24, moved.y()));
        window.hide();
        QVERIFY(!shadows.left()->isVisible() && !shadows.up()->isVisible());
    }

private:
    // Filled by the opener from initTestCase and shared by the tests.
    QList<QUrl> opened_;
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Comes after QApplication, which takes over the user's locale on Unix; C number functions
    // then keep the decimal point.
    setlocale(LC_NUMERIC, "C");
    LookTest test;
    // Takes Qt Test's own arguments, such as the name of a single test, and its result becomes the
    // exit code, which is zero only when no test failed.
    return QTest::qExec(&test, argc, argv);
}

#include "LookTest.moc"
