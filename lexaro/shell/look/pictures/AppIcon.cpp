// The application icon for desktop menus and file managers: the product mark
// at the sizes icon themes look for, plus an SVG of the same geometry.
#include "AppIcon.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QTextStream>

#include <cstdio>

#include "Canvas.h"

namespace picturegen {
namespace {

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
constexpr const char* kName = "lexaro";

// Icons leave a thin margin so that the rounded square does not touch the
// cell edges in menus; 1/32 of the size, as in the SVG below.
QRectF MarkBox(qreal size) {
    const qreal margin = size / 32.0;
    return QRectF(margin, margin, size - 2 * margin, size - 2 * margin);
}

bool WritePng(const QString& themeRoot, int size) {
    const QString folder = QString("%1/hicolor/%2x%2/apps").arg(themeRoot).arg(size);
    QDir().mkpath(folder);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    ProductMark(painter, MarkBox(size));
    painter.end();
    const QString path = folder + "/" + kName + ".png";
    if (image.save(path, "PNG")) return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

QString N(qreal v) { return QString::number(v, 'f', 2); }

// The same shapes as ProductMark, written as SVG on a 256 canvas.
QString MarkSvg() {
    const qreal size = 256;
    const QRectF box = MarkBox(size);
    const qreal x = box.left(), y = box.top(), s = box.width();
    const QRectF page(x + s * 0.26, y + s * 0.18, s * 0.48, s * 0.64);
    const qreal fold = page.width() * 0.32;
    const qreal r = s * 0.03;
    const QRectF tag(x + s * 0.14, y + s * 0.22, s * 0.3, s * 0.17);
    const qreal fontSize = tag.height() * 0.62;

    QString svg;
    QTextStream out(&svg);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
        << "  <defs>\n"
        << "    <linearGradient id=\"back\" gradientUnits=\"userSpaceOnUse\" x1=\"" << N(x) << "\" y1=\"" << N(y)
        << "\" x2=\"" << N(x + s) << "\" y2=\"" << N(y + s) << "\">\n"
        << "      <stop offset=\"0\" stop-color=\"#4c8dff\"/>\n"
        << "      <stop offset=\"1\" stop-color=\"#2452c4\"/>\n"
        << "    </linearGradient>\n"
        << "    <linearGradient id=\"shine\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"" << N(y)
        << "\" x2=\"0\" y2=\"" << N(y + s / 2) << "\">\n"
        << "      <stop offset=\"0\" stop-color=\"#ffffff\" stop-opacity=\"0.18\"/>\n"
        << "      <stop offset=\"1\" stop-color=\"#ffffff\" stop-opacity=\"0\"/>\n"
        << "    </linearGradient>\n"
        << "  </defs>\n";
    out << "  <rect x=\"" << N(x) << "\" y=\"" << N(y) << "\" width=\"" << N(s) << "\" height=\"" << N(s)
        << "\" rx=\"" << N(s * 0.22) << "\" fill=\"url(#back)\"/>\n";
    out << "  <rect x=\"" << N(x) << "\" y=\"" << N(y) << "\" width=\"" << N(s) << "\" height=\"" << N(s / 2)
        << "\" rx=\"" << N(s * 0.22) << "\" fill=\"url(#shine)\"/>\n";
    out << "  <path fill=\"#ffffff\" d=\"M" << N(page.left()) << " " << N(page.top() + r)  //
        << " Q" << N(page.left()) << " " << N(page.top()) << " " << N(page.left() + r) << " " << N(page.top())
        << " L" << N(page.right() - fold) << " " << N(page.top())  //
        << " L" << N(page.right()) << " " << N(page.top() + fold)  //
        << " L" << N(page.right()) << " " << N(page.bottom() - r)  //
        << " Q" << N(page.right()) << " " << N(page.bottom()) << " " << N(page.right() - r) << " " << N(page.bottom())
        << " L" << N(page.left() + r) << " " << N(page.bottom())  //
        << " Q" << N(page.left()) << " " << N(page.bottom()) << " " << N(page.left()) << " " << N(page.bottom() - r)
        << " Z\"/>\n";
    out << "  <path fill=\"#bed2fa\" d=\"M" << N(page.right() - fold) << " " << N(page.top()) << " L"
        << N(page.right() - fold) << " " << N(page.top() + fold) << " L" << N(page.right()) << " "
        << N(page.top() + fold) << " Z\"/>\n";
    const qreal x0 = page.left() + page.width() * 0.2;
    for (int i = 0; i < 3; ++i) {
        const qreal ly = page.top() + page.height() * (0.44 + 0.16 * i);
        const qreal x1 = page.right() - page.width() * (i == 2 ? 0.42 : 0.2);
        out << "  <line x1=\"" << N(x0) << "\" y1=\"" << N(ly) << "\" x2=\"" << N(x1) << "\" y2=\"" << N(ly)
            << "\" stroke=\"#2d6cdf\" stroke-width=\"" << N(s * 0.045) << "\" stroke-linecap=\"round\"/>\n";
    }
    out << "  <rect x=\"" << N(tag.left()) << "\" y=\"" << N(tag.top()) << "\" width=\"" << N(tag.width())
        << "\" height=\"" << N(tag.height()) << "\" rx=\"" << N(s * 0.04) << "\" fill=\"#e23e36\"/>\n";
    // The baseline sits about a third of the font size below the tag's middle.
    out << "  <text x=\"" << N(tag.center().x()) << "\" y=\"" << N(tag.center().y() + fontSize * 0.36)
        << "\" font-family=\"Noto Sans, DejaVu Sans, Liberation Sans, sans-serif\" font-weight=\"bold\" font-size=\""
        << N(fontSize) << "\" text-anchor=\"middle\" fill=\"#ffffff\">PDF</text>\n";
    out << "</svg>\n";
    return svg;
}

bool WriteSvg(const QString& themeRoot) {
    const QString folder = themeRoot + "/hicolor/scalable/apps";
    QDir().mkpath(folder);
    QFile file(folder + "/" + kName + ".svg");
    const QByteArray data = MarkSvg().toUtf8();
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size()) return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
    return false;
}

}  // namespace

bool DrawAppIcons(const QString& themeRoot) {
    bool ok = true;
    for (int size : kSizes) ok = WritePng(themeRoot, size) && ok;
    return WriteSvg(themeRoot) && ok;
}

}  // namespace picturegen
