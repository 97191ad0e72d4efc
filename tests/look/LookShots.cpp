// Writes the documentation screenshots of the look into the folder given on
// the command line: the main window with its caption bar and shadows, the
// open application menu, the list's context menu and the About box. Run
// offscreen; windows are composed onto one canvas the way a compositing
// desktop shows them.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <QMenu>

#include <clocale>
#include <cstdio>

#include "AboutBox.h"
#include "CaptionBar.h"
#include "FileList.h"
#include "MainWindow.h"
#include "OptionsPanel.h"
#include "PictureButton.h"
#include "RenderManager.h"
#include "ShadowWindow.h"
#include "ShellTestSupport.h"
#include "SkinComboBox.h"
#include "SkinMenu.h"
#include "StatusBar.h"

using namespace lexaro;

namespace {

// The same factor has to size the canvases here and reach Qt through QT_SCALE_FACTOR in main, or
// the drawing and the pixels under it would not match. A widget of 100 x 50 becomes an image of
// 200 x 100 pixels.
constexpr int kScale = 2;  // documentation pictures are taken on a 2x screen
// Logical pixels kept free on each side of a window. It has to stay wider than the 24 pixel
// shadows, which would otherwise be cut off at the canvas edge.
constexpr int kMargin = 40;

// DrawChildren without DrawWindowBackground leaves the pixels no widget paints transparent, so the
// result can be laid over the desk and the shadows.
QImage Render(QWidget* widget) {
    QImage image(widget->size() * kScale, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set before painting, the widget draws in its logical coordinates and still
    // fills all the pixels.
    image.setDevicePixelRatio(kScale);
    // A new QImage holds uninitialised memory, and the widget may not paint every pixel.
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// A quiet desktop behind the windows.
QImage Desk(QSize size) {
    QImage desk(size * kScale, QImage::Format_ARGB32_Premultiplied);
    desk.setDevicePixelRatio(kScale);
    // The ratio is already set, so the gradient and the rectangle are given in logical pixels. The
    // opaque fill covers the whole image, which is why no clearing comes first.
    QPainter p(&desk);
    QLinearGradient back(0, 0, size.width(), size.height());
    back.setColorAt(0, QColor(226, 232, 242));
    back.setColorAt(1, QColor(205, 214, 230));
    p.fillRect(QRect(QPoint(), size), back);
    return desk;
}

// Paints the shadows and the window at their places on the desk, the desk's
// origin being `origin` in global coordinates.
void PaintWindowWithShadows(QPainter& p, QWidget* window, ShadowWindows& shadows, const QPoint& origin) {
    // Comes before the loop because the loop takes each shadow's position from its geometry().
    shadows.place();
    // One top and bottom pair fits the wide window and the other the narrow one; the side shadows
    // serve both. They are all drawn before the window, which therefore covers any overlap.
    for (QWidget* shadow : {static_cast<QWidget*>(shadows.expanded() ? shadows.up() : shadows.upMin()),
                            static_cast<QWidget*>(shadows.expanded() ? shadows.down() : shadows.downMin()),
                            static_cast<QWidget*>(shadows.left()), static_cast<QWidget*>(shadows.right())})
        p.drawImage(shadow->geometry().topLeft() - origin, Render(shadow));
    // Subtracting the origin turns global into canvas coordinates: a window at (100, 100) with the
    // origin at (60, 60) lands at (40, 40).
    p.drawImage(window->mapToGlobal(QPoint(0, 0)) - origin, Render(window));
}

// A soft shadow under a popup or dialog, as a compositing desktop draws it.
void DropShadow(QPainter& p, const QRect& rect, int radius) {
    // Fills the area under the popup as well, so the caller has to draw the popup afterwards.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Twelve faint rectangles, each a pixel smaller than the last, add up to a soft edge. Twelve
    // pixels out only one layer shows, at alpha 4 of 255; inside the shifted rectangle all twelve
    // overlap to about 17 percent. The shift of 4 makes the shadow reach 16 pixels below the popup
    // but only 8 above it.
    for (int i = 12; i > 0; --i) {
        p.setBrush(QColor(18, 28, 45, 4));
        p.drawRoundedRect(QRectF(rect.translated(0, 4)).adjusted(-i, -i, i, i), radius + i, radius + i);
    }
    p.restore();
}

// Reports a failure and returns, so that main can go on with the remaining pictures. Only paths
// really written go to standard output.
bool Save(const QImage& image, const QString& path) {
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

QImage MenuImage(QMenu* menu, const QPoint& at) {
    menu->popup(at);
    QApplication::processEvents();
    QImage image = Render(menu);
    menu->hide();
    return image;
}

}  // namespace

// Owns nothing: shadows and caption are read from members of the window and are of use only while
// it lives.
struct Scene {
    MainWindow* window;
    ShadowWindows* shadows;
    CaptionBar* caption;
};

// The program's main window, fed through its own Add Files path.
Scene MakeScene() {
    auto* window = new MainWindow(LEXARO_APP_DIR);
    // The first-start size, whatever the offscreen screen's size at 2x.
    window->resize(MainWindow::kListWidth + 2 + OptionsPanel::kWidth,
                   MainWindow::kCaptionHeight + MainWindow::kListHeight + StatusBar::kHeight);
    window->move(100, 100);
    window->show();
    // The cast is not checked at run time, so it relies on the window keeping a CaptionBar in that
    // member.
    return {window, window->shadows, static_cast<CaptionBar*>(window->captionBar)};
}

// Three files: one converted, one converting, one waiting.
void FillList(Scene& scene, lexaro::test::PromptLog& log, lexaro::test::Scratch& scratch) {
    // The rows have to exist before the calls below address them by index.
    lexaro::test::AddByDialog(*scene.window, log,
                              {scratch.Copy("alpha.pdf", "Quarterly report 2026.pdf"),
                               scratch.Copy("charlie.pdf", "Product brochure.pdf"),
                               scratch.Copy("ten.pdf", "Research notes.pdf")});
    FileList* list = scene.window->list;
    // The states are written straight into the rows, so no conversion has to run for the picture.
    // Row 2 keeps the state it got when it was added.
    list->setField(0, Status, kStatusSuccess);
    list->setField(0, Indicator, "100%");
    list->setField(0, OutputFile, "/tmp/Quarterly report 2026.docx");
    list->setField(1, Status, "Converting");
    list->setField(1, Indicator, "40%");
    list->animationFrame = 2;
    // The list selection and the panel are set separately and have to name the same row.
    list->selectOnly(2);
    scene.window->option->loadRowIntoPanel(2);
}

int main(int argc, char** argv) {
    // Qt reads both variables while QApplication is constructed, so they are set before it. The
    // scale replaces a value from the caller, while the platform is only a default.
    qputenv("QT_SCALE_FACTOR", QByteArray::number(kScale));  // the 2x pictures, as on a 2x screen
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Has to follow QApplication, which takes over the user's locale on Unix; C number functions
    // then keep the decimal point.
    setlocale(LC_NUMERIC, "C");
    // Checked after QApplication has taken its own options out of argc and argv.
    if (argc < 2) {
        std::fprintf(stderr, "usage: look_shots <folder>\n");
        return 2;
    }
    // The slash at the end lets the file names below be appended directly.
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + '/';
    QDir().mkpath(out);
    RenderManager::instance().setRoot(LEXARO_APP_DIR);
    QFont font("Noto Sans CJK SC");
    font.setPointSize(9);
    QApplication::setFont(font);

    lexaro::test::PromptLog log;
    log.Install();
    lexaro::test::Scratch scratch;
    Scene scene = MakeScene();
    // Runs the event loop, so the window is shown and laid out before its geometry is read. The
    // later pictures reuse this frame, so the window has to stay where it is.
    QTest::qWait(100);
    const QRect frame = scene.window->geometry();
    const QPoint origin = frame.topLeft() - QPoint(kMargin, kMargin);
    const QSize deskSize = frame.size() + QSize(2 * kMargin, 2 * kMargin);
    bool ok = true;

    {
        QImage desk = Desk(deskSize);
        QPainter p(&desk);
        PaintWindowWithShadows(p, scene.window, *scene.shadows, origin);
        // Ended by hand because the painter would otherwise still be open on the image while it is
        // saved.
        p.end();
        // The &= evaluates Save even after an earlier failure, so one bad file does not stop the
        // rest.
        ok &= Save(desk, out + "look-empty.png");
    }
    FillList(scene, log, scratch);
    QTest::qWait(100);
    {
        QImage desk = Desk(deskSize);
        QPainter p(&desk);
        PaintWindowWithShadows(p, scene.window, *scene.shadows, origin);
        p.end();
        ok &= Save(desk, out + "look-main.png");
    }
    {
        // The list's context menu, opened on the converted row.
        FileList* list = scene.window->list;
        std::unique_ptr<QMenu> menu(list->buildContextMenu(0, list));
        const QPoint at = list->viewport()->mapToGlobal(QPoint(170, 30));
        menu->popup(at);
        menu->setActiveAction(menu->actions().at(4));  // "Open Word document"
        QApplication::processEvents();
        const QImage shown = Render(menu.get());
        // Built from the requested point, not from the menu's own position, so the picture holds
        // even if Qt moves the popup to keep it on the screen.
        const QRect menuRect(at, menu->size());
        menu->hide();
        QImage desk = Desk(deskSize);
        QPainter p(&desk);
        PaintWindowWithShadows(p, scene.window, *scene.shadows, origin);
        DropShadow(p, menuRect.translated(-origin), 0);
        p.drawImage(menuRect.topLeft() - origin, shown);
        p.end();
        ok &= Save(desk, out + "look-context-menu.png");
    }
    {
        auto menu = scene.caption->buildAppMenu();
        PictureButton* option = scene.caption->optionButton();
        const QPoint at = option->mapToGlobal(QPoint(0, option->height() - 5));
        menu->popup(at);
        // Separators count as actions too: after the manual, support and a separator, index 3 is
        // the update entry.
        menu->setActiveAction(menu->actions().at(3));  // show the highlight
        QApplication::processEvents();
        const QImage shown = Render(menu.get());
        const QRect menuRect(at, menu->size());
        menu->hide();
        // The menu may reach past the window, so the canvas covers both, and its top left corner
        // replaces origin in the steps below.
        const QRect area = frame.united(menuRect).adjusted(-kMargin, -kMargin, kMargin, kMargin);
        QImage desk = Desk(area.size());
        QPainter p(&desk);
        PaintWindowWithShadows(p, scene.window, *scene.shadows, area.topLeft());
        DropShadow(p, menuRect.translated(-area.topLeft()), 0);
        p.drawImage(menuRect.topLeft() - area.topLeft(), shown);
        p.end();
        ok &= Save(desk, out + "look-app-menu.png");
    }
    {
        AboutBox about(scene.window);
        about.show();
        QApplication::processEvents();
        const QSize size = about.size() + QSize(2 * kMargin, 2 * kMargin);
        QImage desk = Desk(size);
        QPainter p(&desk);
        // The box is drawn without the window behind it, so it goes to the margin and not to its
        // global position.
        DropShadow(p, QRect(QPoint(kMargin, kMargin), about.size()), 4);
        p.drawImage(QPoint(kMargin, kMargin), Render(&about));
        p.end();
        ok &= Save(desk, out + "look-about.png");
    }
    {
        // The skinned controls on an options-panel background.
        QWidget panel;
        // Render leaves out the window background; with this flag the panel fills its own, and the
        // controls do not end up on a transparent picture.
        panel.setAutoFillBackground(true);
        QPalette palette = panel.palette();
        palette.setColor(QPalette::Window, QColor(252, 252, 252));
        panel.setPalette(palette);
        panel.resize(520, 200);
        auto* combo = new SkinComboBox(&panel);
        combo->addSkinItem("Microsoft Word (.docx)", "Res/Option/ComboBox/docx.png", 0);
        combo->move(20, 20);
        combo->resize(combo->sizeHint());
        auto* apply = new PictureButton(&panel);
        apply->setBitmapFolder("Res/Option/Apply to All");
        apply->setCheckBox(true);
        apply->setChecked(true);
        apply->sizeToPicture();
        apply->move(250, 24);
        int x = 20;
        for (const char* name : {"All Pages", "Custom"}) {
            auto* radio = new PictureButton(&panel);
            radio->setBitmapFolder(QString("Res/Option/") + name);
            radio->setCheckBox(true);
            radio->setChecked(QString(name) == "All Pages");
            radio->sizeToPicture();
            radio->move(x, 66);
            // Each control starts where the last one ended plus a gap: one 100 wide at 20 puts the
            // next at 136.
            x += radio->width() + 16;
        }
        x = 250;
        for (const char* name : {"Brown", "Reveal"}) {
            auto* button = new PictureButton(&panel);
            button->setBitmapFolder(QString("Res/Option/") + name);
            button->sizeToPicture();
            button->move(x, 62);
            x += button->width() + 10;
        }
        x = 20;
        for (const char* name : {"AddFiles", "Remove", "CleanAll", "Convert"}) {
            auto* button = new PictureButton(&panel);
            button->setBitmapFolder(QString("Res/Status/") + name);
            button->sizeToPicture();
            // One button is disabled so that the picture shows that state as well.
            button->setEnabled(QString(name) != "Remove");
            button->move(x, 130);
            x += button->width() + 10;
        }
        panel.show();
        QApplication::processEvents();
        ok &= Save(Render(&panel), out + "look-controls.png");
    }
    return ok ? 0 : 1;
}
