// Draws every interface picture of the program into the Res folder given on
// the command line. Run at build time; see CMakeLists.txt.
#include <QGuiApplication>
#include <QLinearGradient>
#include <QRadialGradient>
#include <QtMath>

#include <array>
#include <cstdio>

#include "AppIcon.h"
#include "Canvas.h"

using namespace picturegen;

namespace {

// Renders the interface's buttons, icons, list pictures, backgrounds and window shadows as image
// files under one output folder. One function per area of the interface takes the shared Canvas
// and hands it a relative path, a logical size and a callback that paints; the button helpers
// repeat this for a set of states and let FileOf name the files. Canvas is the one object carried
// through the run, and main turns its count and failure flag into the closing message and exit
// code. Many callbacks capture locals by reference, so they have to run before Save or
// SaveComputed returns.
enum class State { Normal, Hover, Down, Disable };
// The arrays decide which files a picture set has: loops over kAllStates also write disable.png,
// loops over kThreeStates do not.
const std::array<State, 4> kAllStates = {State::Normal, State::Hover, State::Down, State::Disable};
const std::array<State, 3> kThreeStates = {State::Normal, State::Hover, State::Down};

// The returned name is joined to a folder with a slash by the callers. The empty result after the
// switch is reached only by a value outside the enum.
QString FileOf(State state) {
    switch (state) {
    case State::Normal: return "normal.png";
    case State::Hover: return "hover.png";
    case State::Down: return "down.png";
    case State::Disable: return "disable.png";
    }
    return {};
}

using IconFn = void (*)(QPainter&, const QColor&);

// When border equals fill, as in the enabled primary looks, the button shows no separate outline.
struct Look {
    QColor fill, border, text;
};

// Hover and Down share a border and differ in fill alone. The text colour matters beyond the text:
// DrawTextButton compares it with ink::text to decide whether the icon gets the softer tint.
Look NeutralLook(State state) {
    switch (state) {
    case State::Normal: return {ink::fill, ink::line, ink::text};
    case State::Hover: return {ink::fillHover, ink::lineHover, ink::text};
    case State::Down: return {ink::fillDown, ink::lineHover, ink::text};
    case State::Disable: return {ink::fillDisabled, ink::lineDisabled, ink::textDisabled};
    }
    return {};
}

// White text marks the enabled states. DrawTextButton tests for it before painting the drop, so
// the disabled button, with its blue-grey text, stays flat.
Look PrimaryLook(State state) {
    switch (state) {
    case State::Normal: return {ink::accent, ink::accent, Qt::white};
    case State::Hover: return {ink::accentHover, ink::accentHover, Qt::white};
    case State::Down: return {ink::accentDown, ink::accentDown, Qt::white};
    case State::Disable: return {QColor(232, 237, 246), QColor(212, 221, 237), QColor(132, 148, 178)};
    }
    return {};
}

// A rounded button with an optional 16px icon before its text, centred.
void DrawTextButton(QPainter& p, QSize size, const Look& look, const QString& text, IconFn icon, qreal fontSize,
                    bool primary) {
    // The half-pixel inset puts the centre of the 1-pixel border on pixel middles, so at 1x
    // straight edges fill whole pixels instead of blurring over two.
    const QRectF body = QRectF(0.5, 0.5, size.width() - 1, size.height() - 1);
    if (primary && look.text == Qt::white) {
        // A faint drop under the primary button lifts it off the bar.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(20, 60, 140, 30));
        p.drawRoundedRect(body.translated(0, 1.2), 7, 7);
    }
    p.setPen(QPen(look.border, 1));
    p.setBrush(look.fill);
    // A primary face is one pixel shorter, which leaves the bottom row for the drop. At 38 high
    // the face and its border end at 37, while the drop reaches past 38 and is cut off by the
    // picture's edge.
    p.drawRoundedRect(body.adjusted(0, 0, 0, primary ? -1 : 0), 7, 7);
    const QFont font = UiFont(fontSize, primary ? QFont::DemiBold : QFont::Medium);
    const QFontMetricsF metrics(font);
    const qreal textWidth = text.isEmpty() ? 0 : metrics.horizontalAdvance(text);
    // The gap counts only when there is both an icon and a text, so an icon alone is truly
    // centred: in a 34-pixel-wide button x becomes (34 - 16) / 2 = 9.
    const qreal gap = (icon && !text.isEmpty()) ? 7 : 0;
    const qreal total = (icon ? 16 : 0) + gap + textWidth;
    qreal x = (size.width() - total) / 2.0;
    // Centring follows the visible face, not the picture: a primary button 38 high gives 18.5, so
    // its icon starts at 10.5.
    const qreal midY = (size.height() - (primary ? 1 : 0)) / 2.0;
    if (icon) {
        // Icons draw at the origin, so the painter is moved for them. Without the restore, the
        // text below would be shifted by the same offset a second time.
        p.save();
        p.translate(x, midY - 8);
        // On neutral buttons the icon is a shade quieter than the text; white and disabled text
        // colours are passed on to the icon unchanged.
        icon(p, look.text == ink::text ? ink::textSoft : look.text);
        p.restore();
        x += 16 + gap;
    }
    if (!text.isEmpty()) {
        p.setFont(font);
        p.setPen(look.text);
        // The two extra pixels give slack, so that a line slightly wider than its measured advance
        // is not cut. The height leaves out the drop row, which keeps the text level with the
        // icon.
        p.drawText(QRectF(x, 0, textWidth + 2, size.height() - (primary ? 1 : 0)), Qt::AlignVCenter | Qt::AlignLeft,
                   text);
    }
}

// Writes one picture per state into the folder. The icon may be null and the text may be empty;
// DrawTextButton then centres whatever is left.
void TextButton(Canvas& c, const QString& folder, QSize size, const QString& text, IconFn icon, bool primary,
                qreal fontSize = 12.5) {
    for (State state : kAllStates) {
        const Look look = primary ? PrimaryLook(state) : NeutralLook(state);
        c.Save(folder + "/" + FileOf(state), size, [&](QPainter& p) {
            DrawTextButton(p, size, look, text, icon, fontSize, primary);
        });
    }
}

// Check box or radio button with its label, drawn at 20 pixels high.
void CheckButton(Canvas& c, const QString& folder, const QString& label, bool radio) {
    const QFont font = UiFont(12.5);
    // 22 pixels hold the box and its gap, and 4 are spare at the end. A label measuring 60.3 gives
    // 22 + 61 + 4 = 87. The measuring font must stay the one used for drawing, or the label may be
    // cut.
    const int width = 22 + qCeil(QFontMetricsF(font).horizontalAdvance(label)) + 4;
    const QSize size(width, 20);
    for (State state : kAllStates) {
        c.Save(folder + "/" + FileOf(state), size, [&](QPainter& p) {
            // A 13-pixel box from 3.5 has its middle at 10, half of the 20-pixel height.
            const QRectF box(1.5, 3.5, 13, 13);
            // The Down picture stands for the checked control, so there is no separate pressed
            // look and no checked picture in the Hover or Disable colours.
            const bool checked = state == State::Down;
            QColor border = state == State::Hover ? ink::accent : ink::lineHover;
            QColor fill = state == State::Hover ? ink::accentSofter : ink::fill;
            if (checked) border = fill = ink::accent;
            if (state == State::Disable) {
                border = ink::lineDisabled;
                fill = ink::fillDisabled;
            }
            p.setPen(QPen(border, 1.2));
            p.setBrush(fill);
            if (radio) {
                p.drawEllipse(box);
                if (checked) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(Qt::white);
                    p.drawEllipse(box.center(), 2.6, 2.6);
                }
            } else {
                p.drawRoundedRect(box, 3, 3);
                if (checked) {
                    p.save();
                    // The 16-unit tick is shrunk to 12 pixels and moved by 0.5 so that it sits
                    // centred in the 13-pixel box. The scale also thins its stroke, from 2.4 to
                    // 1.8.
                    p.translate(box.left() + 0.5, box.top() + 0.5);
                    p.scale(12.0 / 16.0, 12.0 / 16.0);
                    IconCheck(p, Qt::white, 2.4);
                    p.restore();
                }
            }
            p.setFont(font);
            // The pen has to be set again here, because the radio dot leaves the painter with no
            // pen and the label would not show.
            p.setPen(state == State::Disable ? ink::textDisabled : ink::text);
            p.drawText(QRectF(22, 0, width - 22, 20), Qt::AlignVCenter | Qt::AlignLeft, label);
        });
    }
}

// An icon alone on a rounded hover plate (caption bar buttons).
void PlateButton(Canvas& c, const QString& folder, QSize size, IconFn icon, bool danger) {
    // These buttons get no disabled picture. In the Normal state the plate stays transparent, so
    // only the glyph is visible.
    for (State state : kThreeStates) {
        c.Save(folder + "/" + FileOf(state), size, [&](QPainter& p) {
            QColor plate = Qt::transparent;
            QColor glyph = ink::textSoft;
            if (state == State::Hover) plate = danger ? ink::failure : QColor(222, 226, 231);
            if (state == State::Down) plate = danger ? ink::failureDown : QColor(208, 213, 220);
            // A dangerous button turns its plate red, and the glyph goes white to stand out
            // against it; other buttons only darken theirs.
            if (danger && state != State::Normal) glyph = Qt::white;
            if (!danger && state != State::Normal) glyph = ink::text;
            // The plate leaves 2 transparent pixels at each side, so that
            // buttons placed edge to edge keep a small gap between plates.
            p.setPen(Qt::NoPen);
            p.setBrush(plate);
            p.drawRoundedRect(QRectF(2, 0, size.width() - 4, size.height()), 6, 6);
            // Centres the 16-unit glyph in the whole picture: a 38 x 30 button moves it to (11,
            // 7). The plate must be drawn before this, as its rectangle is in picture coordinates.
            p.translate((size.width() - 16) / 2.0, (size.height() - 16) / 2.0);
            icon(p, glyph);
        });
    }
}

// For icons that need a single picture and no states; the path is therefore the full file name,
// not a folder.
void Icon16(Canvas& c, const QString& path, IconFn icon, const QColor& colour) {
    c.Save(path, {16, 16}, [&](QPainter& p) { icon(p, colour); });
}

// ---- pictures, by folder ------------------------------------------------

void StatusBar(Canvas& c) {
    TextButton(c, "Status/AddFiles", {112, 34}, "Add Files", IconPlusFile, false);
    TextButton(c, "Status/Remove", {98, 34}, "Remove", IconMinus, false);
    TextButton(c, "Status/CleanAll", {108, 34}, "Clean All", IconBroom, false);
    TextButton(c, "Status/Convert", {132, 38}, "Convert", IconConvert, true, 14);
    // Cancel uses the size, font size and primary shape of the Convert pictures beside it, so
    // swapping one for the other moves nothing. It is drawn in a single state, and its white text
    // gives it the drop as well.
    c.Save("Status/Convert/cancel.png", {132, 38}, [](QPainter& p) {
        const Look look{ink::failure, ink::failure, Qt::white};
        DrawTextButton(p, {132, 38}, look, "Cancel", IconStop, 14, true);
    });
    // An empty text makes this an icon-only button.
    TextButton(c, "Status/OptionPanel", {34, 34}, QString(), IconPanel, false);
    // The maker's logo link: mark and name, quiet until hovered.
    for (State state : kAllStates) {
        c.Save("Status/SuperLink/" + FileOf(state), {96, 28}, [&](QPainter& p) {
            const QColor colour = state == State::Hover  ? ink::accent
                                  : state == State::Down ? ink::accentDown
                                  : state == State::Disable ? ink::textDisabled
                                                            : ink::grey;
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            QPainterPath mark;  // a folded ribbon "V"
            mark.moveTo(4, 8);
            mark.lineTo(8.5, 8);
            mark.lineTo(12, 17);
            mark.lineTo(15.5, 8);
            mark.lineTo(20, 8);
            mark.lineTo(13.8, 21);
            mark.lineTo(10.2, 21);
            mark.closeSubpath();
            p.drawPath(mark);
            p.setPen(colour);
            p.setFont(UiFont(13, QFont::DemiBold));
            // The text area starts clear of the mark, which ends at 20, and its 25 + 71 pixels use
            // up the full width of 96.
            p.drawText(QRectF(25, 0, 71, 28), Qt::AlignVCenter | Qt::AlignLeft, "velmora");
        });
    }
}

void OptionPanel(Canvas& c) {
    TextButton(c, "Option/Brown", {74, 28}, "Browse", nullptr, false, 12);
    TextButton(c, "Option/Reveal", {74, 28}, "Reveal", nullptr, false, 12);
    CheckButton(c, "Option/Apply to All", "Apply to All", false);
    CheckButton(c, "Option/All Pages", "All Pages", true);
    CheckButton(c, "Option/Custom", "Custom", true);

    const QString combo = "Option/ComboBox/";
    // Draws one state of the combo box frame. The inner callback captures by value, so it holds
    // its own copies of the colours and the flag.
    auto frame = [&](const QString& name, const QColor& border, const QColor& fill, bool ring) {
        c.Save(combo + name, {210, 28}, [=](QPainter& p) {
            if (ring) {
                // The ring has to come first. Its 3-pixel pen covers 0 to 3 around the edge at
                // 1.5, then the opaque fill and the border, which covers 1 to 2, hide the inner
                // part. Only the outermost pixel remains as a pale glow.
                p.setPen(QPen(QColor(45, 108, 223, 60), 3));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(QRectF(1.5, 1.5, 207, 25), 6, 6);
            }
            p.setPen(QPen(border, 1));
            p.setBrush(fill);
            p.drawRoundedRect(QRectF(1.5, 1.5, 207, 25), 6, 6);
        });
    };
    frame("frameBorderEffect_normalDraw.png", ink::line, ink::fill, false);
    frame("frameBorderEffect_mouseDownDraw.png", ink::accent, ink::fill, true);
    frame("frameBorderEffect_mouseDownDraw2.png", ink::accent, ink::accentSofter, true);
    auto dropButton = [&](const QString& name, const QColor& plate, const QColor& glyph) {
        c.Save(combo + name, {24, 24}, [=](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(plate);
            p.drawRoundedRect(QRectF(2, 2, 20, 20), 5, 5);
            // Places the 16-unit chevron in the middle of the 24-pixel picture, 4 pixels from each
            // side.
            p.translate(4, 4);
            IconChevronDown(p, glyph);
        });
    };
    dropButton("inputbtn_normal.png", Qt::transparent, ink::textSoft);
    dropButton("inputbtn_highlight.png", ink::fillHover, ink::text);
    dropButton("inputbtn_down.png", ink::accentSoft, ink::accent);
    dropButton("inputbtn_disable.png", Qt::transparent, ink::textDisabled);
    c.Save(combo + "listitem_select.png", {40, 19}, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(ink::accentSoft);
        p.drawRoundedRect(QRectF(0, 0, 40, 19), 3, 3);
    });
    c.Save(combo + "docx.png", {16, 16}, [](QPainter& p) { Document(p, QRectF(2.5, 0.5, 11, 15), ink::word, ""); });
    c.Save(combo + "txt.png", {16, 16}, [](QPainter& p) { Document(p, QRectF(2.5, 0.5, 11, 15), ink::grey, ""); });
}

void FileList(Canvas& c) {
    c.Save("ListCtrl/bk/item_bg_selected.png", {529, 53}, [](QPainter& p) {
        // The three fills overlap, so their order matters: the tint is the base, the accent bar
        // covers its left edge, and the bottom line comes last and also crosses the foot of the
        // bar.
        p.fillRect(QRectF(0, 0, 529, 53), ink::accentSofter);
        p.fillRect(QRectF(0, 0, 3, 53), ink::accent);
        p.fillRect(QRectF(0, 52, 529, 1), QColor(220, 230, 250));
    });
    c.Save("ListCtrl/bk/item_bg_hover.png", {529, 53}, [](QPainter& p) {
        p.fillRect(QRectF(0, 0, 529, 53), QColor(248, 250, 252));
    });
    for (State state : kThreeStates) {
        c.Save("ListCtrl/pdf/" + FileOf(state), {28, 34}, [&](QPainter& p) {
            // Hovering lifts the page by one pixel. Its box starts at 1.5, so after the shift it
            // still begins inside the picture.
            if (state == State::Hover) p.translate(0, -1);
            const QColor band = state == State::Down ? QColor(196, 48, 42) : ink::pdf;
            Document(p, QRectF(4.5, 1.5, 22, 30), band, "PDF");
        });
        c.Save("ListCtrl/remove/" + FileOf(state), {16, 16}, [&](QPainter& p) {
            const QColor plate = state == State::Normal ? QColor(200, 205, 213)
                                 : state == State::Hover ? ink::failure
                                                         : ink::failureDown;
            p.setPen(Qt::NoPen);
            p.setBrush(plate);
            p.drawEllipse(QRectF(1, 1, 14, 14));
            // At 0.6 the 16-unit cross takes 9.6 pixels, and 3.2 on both sides centres it in 16.
            p.translate(3.2, 3.2);
            p.scale(0.6, 0.6);
            IconClose(p, Qt::white);
        });
    }
    // One row per output format. An empty label makes Document draw text lines in place of
    // letters.
    struct Format {
        const char* name;
        QColor colour;
        const char* label;
    };
    const Format formats[] = {{"doc", ink::word, "W"}, {"txt", ink::grey, ""}, {"html", ink::html, "<>"},
                              {"rtf", ink::rtf, "R"}};
    for (const Format& format : formats) {
        for (State state : kAllStates) {
            c.Save(QString("ListCtrl/%1/").arg(format.name) + FileOf(state), {20, 20}, [&](QPainter& p) {
                if (state == State::Hover || state == State::Down) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(state == State::Hover ? ink::fillHover : ink::fillDown);
                    p.drawRoundedRect(QRectF(0, 0, 20, 20), 4, 4);
                }
                // The disabled state has no colours of its own here; it is passed to Document as
                // the muted flag.
                Document(p, QRectF(4.5, 2.5, 12, 15.5), format.colour, format.label, state == State::Disable);
            });
        }
    }
    for (State state : kAllStates) {
        c.Save("ListCtrl/search/" + FileOf(state), {20, 20}, [&](QPainter& p) {
            if (state == State::Hover || state == State::Down) {
                p.setPen(Qt::NoPen);
                p.setBrush(state == State::Hover ? ink::fillHover : ink::fillDown);
                p.drawRoundedRect(QRectF(0, 0, 20, 20), 4, 4);
            }
            p.translate(2, 2);
            IconSearch(p, state == State::Disable ? ink::lineHover
                          : state == State::Normal ? ink::textSoft
                                                   : ink::accent);
        });
    }
    const QString status = "ListCtrl/status/";
    c.Save(status + "waiting.png", {16, 16}, [](QPainter& p) {
        p.setPen(Stroke(ink::grey, 1.5));
        p.drawEllipse(QRectF(1.75, 1.75, 12.5, 12.5));
        p.drawLine(QPointF(8, 4.6), QPointF(8, 8));
        p.drawLine(QPointF(8, 8), QPointF(10.4, 9.6));
    });
    // Draws a white glyph on a coloured disc. Scaling by 0.7 leaves 11.2 pixels for the glyph with
    // 2.4 around it, and strokes shrink too: a width of 2.6 comes out at about 1.8.
    auto badge = [&](const QString& name, const QColor& colour, IconFn glyph) {
        c.Save(status + name, {16, 16}, [=](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawEllipse(QRectF(1, 1, 14, 14));
            p.translate(2.4, 2.4);
            p.scale(0.7, 0.7);
            glyph(p, Qt::white);
        });
    };
    // The wrapper is needed because IconCheck has a third parameter, and a default value does not
    // make it fit IconFn. A lambda without captures converts to the plain function pointer, so
    // these must not capture anything.
    badge("success.png", ink::success, [](QPainter& p, const QColor& c) { IconCheck(p, c, 2.6); });
    badge("failure.png", ink::failure, [](QPainter& p, const QColor& c) {
        p.setPen(Stroke(c, 2.4));
        p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
        p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
    });
    auto spinner = [&](const QString& name, int frame) {
        c.Save(status + name, {16, 16}, [=](QPainter& p) {
            const QRectF ring(2, 2, 12, 12);
            p.setPen(Stroke(ink::accentSoft, 2.2));
            p.drawEllipse(ring);
            p.setPen(Stroke(ink::accent, 2.2));
            // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
            // Frame 0 starts at the top, and the negative span runs 110 degrees clockwise. Each
            // frame starts about a seventh of a turn further on: integer division gives 51 degrees
            // for frame 1 and 308 for frame 6, so the step back to frame 0 closes the circle.
            p.drawArc(ring, (90 - frame * 360 / 7) * 16, -110 * 16);
        });
    };
    spinner("converting.png", 0);
    // Files are numbered from 1 but frames from 0, so 7.png holds frame 6, and 1.png shows the
    // same picture as converting.png.
    for (int frame = 0; frame < 7; ++frame) spinner(QString("%1.png").arg(frame + 1), frame);

    const QString menu = "ListCtrl/Menu/";
    Icon16(c, menu + "delete.png", IconTrash, ink::failure);
    c.Save(menu + "pdf.png", {16, 16}, [](QPainter& p) { Document(p, QRectF(3, 0.5, 11, 15), ink::pdf, ""); });
    Icon16(c, menu + "dir.png", IconFolder, QColor(214, 150, 36));
    c.Save(menu + "docx.png", {16, 16}, [](QPainter& p) { Document(p, QRectF(3, 0.5, 11, 15), ink::word, ""); });
}

// Writes the backgrounds shared by both popup menus. The folder must end with a slash, because the
// file names are appended directly.
void MenuSkin(Canvas& c, const QString& folder) {
    c.Save(folder + "menu_left_bg.png", {30, 24}, [](QPainter& p) { p.fillRect(QRectF(0, 0, 30, 24), QColor(247, 248, 250)); });
    c.Save(folder + "menu_right_bg.png", {8, 24}, [](QPainter& p) { p.fillRect(QRectF(0, 0, 8, 24), Qt::white); });
    c.Save(folder + "menu_selected.png", {24, 24}, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(ink::accentSoft);
        p.drawRoundedRect(QRectF(0, 1, 24, 22), 4, 4);
    });
    // The line takes the middle row of three; the rows above and below stay transparent as
    // spacing.
    c.Save(folder + "menu_separtor.png", {40, 3}, [](QPainter& p) { p.fillRect(QRectF(0, 1, 40, 1), QColor(228, 231, 236)); });
}

void Caption(Canvas& c) {
    PlateButton(c, "Caption/Option", {38, 30}, IconMenu, false);
    PlateButton(c, "Caption/Min", {38, 30}, IconMinimise, false);
    PlateButton(c, "Caption/Max", {38, 30}, IconMaximise, false);
    PlateButton(c, "Caption/Restore", {38, 30}, IconRestore, false);
    PlateButton(c, "Caption/Exit", {38, 30}, IconClose, true);
    const QString menu = "Caption/menu/";
    MenuSkin(c, menu);
    // The file list's menu gets its skin here, in the folder where FileList puts that menu's
    // icons. The file names do not overlap, so neither call overwrites the other.
    MenuSkin(c, "ListCtrl/Menu/");
    Icon16(c, menu + "manual.png", IconBook, ink::accent);
    Icon16(c, menu + "feedback.png", IconChat, ink::accent);
    Icon16(c, menu + "update.png", IconRefresh, ink::success);
    Icon16(c, menu + "website.png", IconGlobe, ink::accent);
    Icon16(c, menu + "followus.png", IconHeart, QColor(232, 84, 120));
    Icon16(c, menu + "about.png", IconInfo, ink::textSoft);
    Icon16(c, menu + "quit.png", IconPower, ink::failure);
}

void About(Canvas& c) {
    // The mark is drawn afresh for each size instead of scaling one picture, with an equal margin
    // on all sides: 2 + 60 + 2 here.
    c.Save("About/app.png", {64, 64}, [](QPainter& p) { ProductMark(p, QRectF(2, 2, 60, 60)); });
    c.Save("About/tarkel.png", {100, 100}, [](QPainter& p) { ProductMark(p, QRectF(3, 3, 94, 94)); });
}

void Placeholder(Canvas& c) {
    c.Save("NoItemUI/default_pdf.png", {150, 120}, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(240, 244, 250));
        p.drawEllipse(QRectF(15, 4, 120, 112));
        p.save();
        p.translate(58, 16);
        // The rotation follows the translation, so the page tilts 8 degrees clockwise about its
        // own top left corner at (58, 16). The upright PDF page is painted later and partly covers
        // it.
        p.rotate(8);
        Document(p, QRectF(0, 0, 46, 60), ink::word, "", false);
        p.restore();
        Document(p, QRectF(40, 22, 50, 66), ink::pdf, "PDF");
        // Drop badge.
        p.setPen(QPen(Qt::white, 3));
        p.setBrush(ink::accent);
        p.drawEllipse(QPointF(96, 86), 15, 15);
        p.save();
        // Centres a 16-unit box for the arrow on the badge: (96, 86) less 8 each way is (88, 78).
        p.translate(88, 78);
        p.setPen(Stroke(Qt::white, 2.2));
        p.drawLine(QPointF(8, 3), QPointF(8, 12.5));
        p.drawLine(QPointF(4, 8.8), QPointF(8, 12.8));
        p.drawLine(QPointF(12, 8.8), QPointF(8, 12.8));
        p.restore();
    });
    c.Save("NoItemUI/default_eye.png", {48, 48}, [](QPainter& p) {
        // Tripling the 16-unit icon fills the 48-pixel picture exactly.
        p.scale(3, 3);
        IconEye(p, QColor(196, 202, 212));
    });
    for (State state : kThreeStates) {
        // Turns the usual state name into the one needed here, for example hover.png into
        // hover_2.png.
        const QString name = FileOf(state).replace(".png", "_2.png");
        c.Save("NoItemUI/AddFiles/" + name, {84, 22}, [&](QPainter& p) {
            const QColor colour = state == State::Down ? ink::accentDown : state == State::Hover ? ink::accentHover : ink::accent;
            const QFont font = UiFont(14, QFont::DemiBold);
            p.setFont(font);
            p.setPen(colour);
            p.drawText(QRectF(0, 0, 84, 22), Qt::AlignVCenter | Qt::AlignLeft, "Add files...");
            if (state != State::Normal) {
                // The underline is measured with the same font as the text, so it ends where the
                // words end and not at the picture's edge.
                const qreal w = QFontMetricsF(font).horizontalAdvance("Add files...");
                p.fillRect(QRectF(0, 19, w, 1.2), colour);
            }
        });
    }
}

void PasswordPrompt(Canvas& c) {
    c.Save("decrypt/bk.png", {430, 170}, [](QPainter& p) {
        p.setPen(QPen(ink::line, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(0.5, 0.5, 429, 169));
        // The strip starts at 1 and is 428 wide, so it stays inside the one-pixel border drawn
        // just before.
        p.fillRect(QRectF(1, 1, 428, 3), ink::accent);
        p.setPen(Qt::NoPen);
        p.setBrush(ink::accentSoft);
        p.drawEllipse(QPointF(96, 70), 44, 44);
        p.save();
        // At 3.5 the lock's box is 56 pixels wide, so 28 to the left centres it on the disc.
        // Taking off 30 instead of 28 vertically sets it 2 pixels above the middle.
        p.translate(96 - 28, 70 - 30);
        p.scale(3.5, 3.5);
        IconLock(p, ink::accent);
        p.restore();
    });
}

// Soft shadow around a window edge: alpha falls off with the distance from
// the window's rectangle, which lies just outside the picture.
QImage ShadowImage(QSize size, int scale, QRect window, int peak) {
    // The size and the window are both in real pixels of the given scale. A new QImage holds
    // undefined data, so the loops must write every pixel.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The reach grows with the scale, so the 1x and 2x pictures fade over the same logical
    // distance.
    const qreal reach = 24.0 * scale;
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Distances are taken from pixel centres and are zero alongside the window.
            // QRect::right() is the last column inside, hence the extra 1: a window from 24 with
            // width 786 has right() 809 and its edge at 810, so column 833 lies 833.5 - 810 = 23.5
            // away.
            const qreal dx = qMax<qreal>(0, qMax(window.left() - (x + 0.5), (x + 0.5) - window.right() - 1));
            const qreal dy = qMax<qreal>(0, qMax(window.top() - (y + 0.5), (y + 0.5) - window.bottom() - 1));
            const qreal d = qSqrt(dx * dx + dy * dy) / reach;
            // Clamping stops pixels beyond the reach, as in the far corners, from getting a
            // negative alpha.
            const qreal t = qMax<qreal>(0, 1 - d);
            // The cube makes the shadow drop quickly near the window and fade out softly. With a
            // peak of 52 at 1x, a pixel 0.5 away gets alpha 49 and one 11.5 away gets 7.
            const int alpha = qRound(peak * t * t * t);
            // The image format stores colours already multiplied by alpha, so a plain qRgba value
            // would come out too bright.
            row[x] = qPremultiply(qRgba(18, 28, 45, alpha));
        }
    }
    return image;
}

void Shadows(Canvas& c) {
    struct Edge {
        const char* name;
        QSize size;
        int peak;  // one value for all edges, so the corners meet without a seam
        // The window rectangle relative to the picture, in logical pixels.
        QRect window;
    };
    // The windows run far past the pictures on purpose. For left.png the window covers all 572
    // rows, so dy is zero and the fade is purely sideways. The rounded corners therefore belong to
    // the top and bottom strips, whose widths include them: 24 + 786 + 24 = 834.
    const Edge edges[] = {
        {"Shadow/up.png", {834, 24}, 52, QRect(24, 24, 786, 1000)},
        {"Shadow/down.png", {834, 24}, 52, QRect(24, -1000, 786, 1000)},
        {"Shadow/left.png", {24, 572}, 52, QRect(24, -1000, 1000, 3000)},
        {"Shadow/right.png", {24, 572}, 52, QRect(-1000, -1000, 1000, 3000)},
        {"Shadow/up_min.png", {585, 24}, 52, QRect(24, 24, 537, 1000)},
        {"Shadow/down_min.png", {585, 24}, 52, QRect(24, -1000, 537, 1000)},
    };
    for (const Edge& edge : edges) {
        c.SaveComputed(edge.name, edge.size, [&](QSize pixels, int scale) {
            // Position and size are scaled separately because QRect's right and bottom are
            // inclusive. At 2x the width 786 becomes 1572 and right() 1619, whereas doubling the
            // old right() of 809 would give 1618 and lose a column.
            const QRect window(edge.window.topLeft() * scale, edge.window.size() * scale);
            return ShadowImage(pixels, scale, window, edge.peak);
        });
    }
}

}  // namespace

// Exit codes: 0 when all went well, 1 when drawing or writing failed, 2 when the folder argument
// is missing.
int main(int argc, char** argv) {
    // Drawing needs no display; build machines often have none.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object reads the platform choice when it is built, so the variable has to be
    // set before this line. It must also exist before any font is measured or text drawn.
    QGuiApplication app(argc, argv);
    // This mode returns straight away, so none of the picture functions below run.
    if (argc == 3 && qstrcmp(argv[1], "--icons") == 0) return DrawAppIcons(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    if (argc < 2) {
        std::fprintf(stderr, "usage: lexaro-picturegen <Res folder>\n       lexaro-picturegen --icons <icon theme folder>\n");
        return 2;
    }
    Canvas canvas(QString::fromLocal8Bit(argv[1]));
    // Each of these calls writes its own set of paths, so their order does not change the result.
    StatusBar(canvas);
    OptionPanel(canvas);
    FileList(canvas);
    Caption(canvas);
    About(canvas);
    Placeholder(canvas);
    PasswordPrompt(canvas);
    Shadows(canvas);
    // The count is printed even after a failure; the exit code is what tells the build whether the
    // set is complete.
    std::printf("%d pictures written\n", canvas.Count());
    return canvas.Failed() ? 1 : 0;
}
