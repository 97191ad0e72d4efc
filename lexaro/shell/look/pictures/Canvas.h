#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <functional>

// Helpers of the picture generator: every picture is drawn once in logical
// pixels and saved at 1x ("name.png") and 2x ("name@2x.png").
namespace picturegen {

// The palette of the whole interface.
namespace ink {
inline const QColor accent(45, 108, 223);
inline const QColor accentHover(63, 127, 240);
inline const QColor accentDown(36, 89, 189);
inline const QColor accentSoft(232, 240, 254);
inline const QColor accentSofter(243, 247, 255);
inline const QColor text(34, 38, 46);
inline const QColor textSoft(92, 99, 112);
inline const QColor textDisabled(150, 157, 168);
inline const QColor line(208, 213, 221);
inline const QColor lineHover(170, 184, 206);
inline const QColor lineDisabled(227, 230, 234);
inline const QColor fill(255, 255, 255);
inline const QColor fillHover(243, 246, 251);
inline const QColor fillDown(230, 236, 246);
inline const QColor fillDisabled(246, 247, 249);
inline const QColor panel(237, 239, 238);
inline const QColor success(46, 173, 107);
inline const QColor failure(229, 72, 77);
inline const QColor failureDown(200, 55, 60);
inline const QColor pdf(226, 62, 54);
inline const QColor word(43, 87, 154);
inline const QColor html(230, 126, 34);
inline const QColor rtf(124, 77, 206);
inline const QColor grey(150, 157, 168);
}  // namespace ink

using Draw = std::function<void(QPainter&)>;

class Canvas {
public:
    explicit Canvas(const QString& root);
    // Draws and writes root/relative at 1x and 2x.
    void Save(const QString& relative, QSize size, const Draw& draw);
    // Writes a picture computed pixel by pixel at the given scale.
    void SaveComputed(const QString& relative, QSize size, const std::function<QImage(QSize, int)>& compute);
    int Count() const { return count_; }
    bool Failed() const { return failed_; }

private:
    void Write(const QString& relative, const QImage& image, int scale);
    QString root_;
    int count_ = 0;
    bool failed_ = false;
};

QFont UiFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);
QPen Stroke(const QColor& colour, qreal width = 1.6);
QPainterPath RoundedRect(const QRectF& rect, qreal radius);

// Small line icons in a 16x16 box at the origin; the painter is translated
// and scaled by the caller for other sizes.
void IconPlusFile(QPainter& p, const QColor& c);
void IconMinus(QPainter& p, const QColor& c);
void IconBroom(QPainter& p, const QColor& c);
void IconConvert(QPainter& p, const QColor& c);
void IconStop(QPainter& p, const QColor& c);
void IconPanel(QPainter& p, const QColor& c);
void IconFolder(QPainter& p, const QColor& c);
void IconTrash(QPainter& p, const QColor& c);
void IconBook(QPainter& p, const QColor& c);
void IconChat(QPainter& p, const QColor& c);
void IconRefresh(QPainter& p, const QColor& c);
void IconGlobe(QPainter& p, const QColor& c);
void IconHeart(QPainter& p, const QColor& c);
void IconInfo(QPainter& p, const QColor& c);
void IconPower(QPainter& p, const QColor& c);
void IconMenu(QPainter& p, const QColor& c);
void IconMinimise(QPainter& p, const QColor& c);
void IconMaximise(QPainter& p, const QColor& c);
void IconRestore(QPainter& p, const QColor& c);
void IconClose(QPainter& p, const QColor& c);
void IconSearch(QPainter& p, const QColor& c);
void IconCheck(QPainter& p, const QColor& c, qreal width = 1.8);
void IconChevronDown(QPainter& p, const QColor& c);
void IconEye(QPainter& p, const QColor& c);
void IconLock(QPainter& p, const QColor& c);

// A document with a folded corner in a w x h box, with a coloured band and
// a short label (for example "PDF"), or text lines when the label is empty.
void Document(QPainter& p, const QRectF& box, const QColor& band, const QString& label, bool muted = false);
// The product's mark: a rounded square with a page turning into a document.
void ProductMark(QPainter& p, const QRectF& box);

}  // namespace picturegen
