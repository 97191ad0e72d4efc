// The look as the main window wears it: the file list's row pictures, the
// skinned context menu, the Convert button's pictures, the caption bar and
// the shadows following the options-panel toggle.
#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <memory>

#include "CaptionBar.h"
#include "FileList.h"
#include "MainWindow.h"
#include "PictureButton.h"
#include "RenderManager.h"
#include "RowPainter.h"
#include "ShadowWindow.h"
#include "SkinMenu.h"
#include "SkinRowPictures.h"
#include "StatusBar.h"

using namespace lexaro;

namespace {

QStringList Row(const QString& name) {
    return {name, "12.0 KB", "3", "All Pages", "0%", "docx", "Ready", "/nowhere/" + name, ""};
}

QImage Viewport(FileList& list) {
    QImage image(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    list.viewport()->render(&image);
    return image;
}

// A row picture as the list draws it on a white row, the size of its rectangle.
QImage OnWhiteRow(const QString& name, const QSize& size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    drawRowPicture(painter, QRect(QPoint(), size), name, PictureState::Normal);
    return image;
}

}  // namespace

class MainWindowLookTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RenderManager::instance().setRoot(LEXARO_APP_DIR); }

    void hoveringARowShowsItsRemoveButton() {
        FileList list;
        list.resize(529, 477);
        list.addRow(0, Row("alpha.pdf"));
        list.addRow(1, Row("bravo.pdf"));
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));

        const QRect firstRow(0, 0, list.viewport()->width(), 53);
        const QRect remove = RowGeometry::removeButton(firstRow);
        const QImage removeButton = OnWhiteRow("remove", remove.size());
        QVERIFY(removeButton != OnWhiteRow("nothing", remove.size()));

        QTest::mouseMove(list.viewport(), QPoint(300, 30));  // on row 0, away from its buttons
        QTRY_COMPARE(list.hoverRow(), 0);
        QCOMPARE(Viewport(list).copy(remove), removeButton);
        // The other row shows none.
        QCOMPARE(Viewport(list).copy(remove.translated(0, 53)), OnWhiteRow("nothing", remove.size()));

        QTest::mouseMove(list.viewport(), QPoint(300, 2 * 53 + 40));  // below the last row
        QTRY_COMPARE(list.hoverRow(), -1);
        QCOMPARE(Viewport(list).copy(remove), OnWhiteRow("nothing", remove.size()));
    }

    void contextMenuIsSkinned() {
        FileList list;
        list.addRow(0, Row("alpha.pdf"));
        std::unique_ptr<QMenu> menu(list.buildContextMenu(0, &list));
        auto* skinned = qobject_cast<SkinMenu*>(menu.get());
        QVERIFY(skinned);
        QCOMPARE(skinned->skinFolder(), QString("Res/ListCtrl/Menu/"));
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions.size(), 6);
        QCOMPARE(SkinMenu::idOf(actions[0]), int(kCmdDelete));
        QCOMPARE(actions[0]->data().toInt(), int(kCmdDelete));
        for (QAction* action : actions)
            if (!action->isSeparator()) QVERIFY2(!action->icon().isNull(), qPrintable(action->text()));
    }

    void mainWindowWearsTheLook() {
        MainWindow window(LEXARO_APP_DIR);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(qobject_cast<CaptionBar*>(window.captionBar));
        QCOMPARE(window.captionBar->geometry(), QRect(0, 0, window.width(), CaptionBar::kHeight));

        // An empty list disables Convert, which then shows its disabled picture.
        auto* convert = qobject_cast<PictureButton*>(window.statusBar->convert);
        QVERIFY(convert);
        QVERIFY(!convert->isEnabled());
        QCOMPARE(convert->currentPicture(), QString("Res/Status/Convert/disable.png"));
        convert->setEnabled(true);
        window.statusBar->setConvertButtonLook(true);
        QCOMPARE(convert->currentPicture(), QString("Res/Status/Convert/cancel.png"));
        window.statusBar->setConvertButtonLook(false);
        QCOMPARE(convert->currentPicture(), QString("Res/Status/Convert/normal.png"));

        if (ShadowWindows::supported()) {
            QVERIFY(window.shadows->up()->isVisible() && !window.shadows->upMin()->isVisible());
            window.toggleOptionPanel();
            QVERIFY(!window.shadows->up()->isVisible() && window.shadows->upMin()->isVisible());
            QCOMPARE(window.shadows->upMin()->width(), window.width() + 48);
            window.toggleOptionPanel();
            QVERIFY(window.shadows->up()->isVisible() && !window.shadows->upMin()->isVisible());
        }

        // The caption's close button asks the window to close; idle, it does.
        QTest::mouseClick(static_cast<CaptionBar*>(window.captionBar)->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!window.isVisible());
    }
};

int main(int argc, char** argv) {
    // The window saves its settings when it closes: never into the user's own.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    setlocale(LC_NUMERIC, "C");
    MainWindowLookTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MainWindowLookTest.moc"
