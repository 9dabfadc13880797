/*
 * Draws the application's icons as lines and shapes, so they fit any size and colour.
 * Icons::icon() makes pixmaps and fills them through Icons::paint(), which fits a square into the
 * given box, sets the outline pen, packs both into an IconFrame and hands it to one of seven group
 * painters. Those painters place their points as fractions of the square's side, with y growing
 * downwards, so a negative y offset moves up. They may change pen, brush and transform freely,
 * because paint() saves the painter before and restores it after.
 */
#include "Icons.h"

#include "core/AppTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Draws one character as an icon, with the font height taken from the box: 24 high gives int(19.2)
// = 19 pixels. The floor of 6 keeps the pixel size positive for tiny boxes, as Qt requires.
void glyph(QPainter& p, const QRectF& box, QChar character, const QColor& color, double scale = 0.8) {
    QFont font = AppTheme::font();
    font.setPixelSize(qMax(6, int(box.height() * scale)));
    p.setFont(font);
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, QString(character));
}

// Starts at the top centre, goes down the right side to the tip and up the left side in mirror
// image. For a 20 by 20 square at the origin the right shoulder is at (20, 4), the curve's control
// points are (20, 13) and (14, 18), and the tip is (10, 20).
QPainterPath shield(const QRectF& r) {
    QPainterPath path;
    path.moveTo(r.center().x(), r.top());
    path.lineTo(r.right(), r.top() + r.height() * 0.2);
    path.cubicTo(r.right(), r.top() + r.height() * 0.65, r.center().x() + r.width() * 0.2, r.bottom() - 2,
                 r.center().x(), r.bottom());
    path.cubicTo(r.center().x() - r.width() * 0.2, r.bottom() - 2, r.left(), r.top() + r.height() * 0.65,
                 r.left(), r.top() + r.height() * 0.2);
    // Closing draws the last edge, from the left shoulder back to the top centre.
    path.closeSubpath();
    return path;
}

// Three ellipses make the bumps and a rectangle fills the base between them. The rectangle ends at
// 0.55 + 0.3 = 0.85 of the height, level with the lowest point of the left ellipse, which gives
// the cloud a flat bottom.
QPainterPath cloud(const QRectF& r) {
    QPainterPath path;
    const double h = r.height();
    const double w = r.width();
    path.addEllipse(QRectF(r.left(), r.top() + h * 0.45, w * 0.4, h * 0.4));
    path.addEllipse(QRectF(r.left() + w * 0.2, r.top() + h * 0.2, w * 0.5, h * 0.55));
    path.addEllipse(QRectF(r.left() + w * 0.5, r.top() + h * 0.38, w * 0.45, h * 0.45));
    path.addRect(QRectF(r.left() + w * 0.2, r.top() + h * 0.55, w * 0.55, h * 0.3));
    return path.simplified();
}

void wifi(QPainter& p, const QRectF& r) {
    const QPointF base(r.center().x(), r.bottom() - r.height() * 0.15);
    for (int i = 1; i <= 3; ++i) {
        // The three arcs share one centre and grow by equal steps: a width of 20 gives radii of
        // 3.2, 6.4 and 9.6.
        const double radius = r.width() * 0.16 * i;
        // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock, so this runs
        // from 45 to 135 degrees, a quarter circle centred on straight up.
        p.drawArc(QRectF(base.x() - radius, base.y() - radius, radius * 2, radius * 2), 45 * 16, 90 * 16);
    }
    // A point is drawn as wide as the pen, and the round cap set in paint() makes it a round dot.
    // The other icons with drawPoint rely on the same pen.
    p.drawPoint(base);
}

// The square an icon is drawn in, worked out once by Icons::paint; offsets are fractions of its side.
struct IconFrame {
    QRectF r;  // the whole square
    QRectF in; // the square less a margin, where most outlines sit
    double s;  // the square's side
    QColor color;
    QPen pen; // the outline pen already set on the painter
};

// Dots, clocks, alerts and badges that mark a state.
void paintStatusIcon(QPainter& p, const IconFrame& f, Icons::Kind kind) {
    using Kind = Icons::Kind;
    // The names bind by position, not by name, so they must follow the member order of IconFrame.
    // Swapping r and in there would still compile and would misplace the icons.
    const auto& [r, in, s, color, pen] = f;
    switch (kind) {
    case Kind::Dot:
        // Without a pen the dot is exactly its ellipse, 0.44 of the side across: about 7 units in
        // a 16-unit square.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(r.center(), s * 0.22, s * 0.22);
        break;
    case Kind::Timer:
        // The top of the dial is lowered to leave room for the button line above it.
        p.drawEllipse(in.adjusted(0, s * 0.08, 0, 0));
        p.drawLine(QPointF(in.center().x() - s * 0.12, in.top()),
                   QPointF(in.center().x() + s * 0.12, in.top()));
        // Lowering only the top by 0.08 of the side moves the dial's centre down by half of that,
        // hence the 0.04 where the hand starts.
        p.drawLine(in.center() + QPointF(0, s * 0.04), in.center() + QPointF(s * 0.16, -s * 0.12));
        break;
    case Kind::Clock:
        p.drawEllipse(in);
        p.drawLine(in.center(), in.center() + QPointF(0, -s * 0.24));
        p.drawLine(in.center(), in.center() + QPointF(s * 0.18, 0));
        break;
    case Kind::Danger:
    case Kind::Warning: {
        QPainterPath triangle;
        // Both kinds share the triangle and the exclamation mark; they differ in the fill and in
        // the colour of the mark.
        triangle.moveTo(in.center().x(), in.top());
        triangle.lineTo(in.right(), in.bottom());
        triangle.lineTo(in.left(), in.bottom());
        triangle.closeSubpath();
        if (kind == Kind::Danger) {
            p.setBrush(color);
            p.drawPath(triangle);
            // On the filled triangle a mark in the icon's own colour would vanish, so it is drawn
            // in white at the same width. The round cap has to be named again, since this pen
            // replaces the one set in paint().
            p.setPen(QPen(Qt::white, pen.widthF(), Qt::SolidLine, Qt::RoundCap));
        } else {
            p.drawPath(triangle);
        }
        p.drawLine(QPointF(in.center().x(), in.top() + s * 0.3),
                   QPointF(in.center().x(), in.bottom() - s * 0.22));
        p.drawPoint(QPointF(in.center().x(), in.bottom() - s * 0.1));
        break;
    }
    case Kind::Cancel:
        p.drawEllipse(in);
        p.drawLine(in.center() + QPointF(-s * 0.14, -s * 0.14), in.center() + QPointF(s * 0.14, s * 0.14));
        p.drawLine(in.center() + QPointF(s * 0.14, -s * 0.14), in.center() + QPointF(-s * 0.14, s * 0.14));
        break;
    case Kind::Check:
        p.drawEllipse(in);
        p.drawPolyline(QPolygonF{in.center() + QPointF(-s * 0.16, 0),
                                 in.center() + QPointF(-s * 0.04, s * 0.12),
                                 in.center() + QPointF(s * 0.17, -s * 0.12)});
        break;
    case Kind::ShieldFilled:
        // The outline pen stays on, so the filled shield comes out as large as the outlined one.
        p.setBrush(color);
        p.drawPath(shield(in));
        break;
    case Kind::ShieldOutlined:
        p.drawPath(shield(in));
        break;
    case Kind::Info:
        p.drawEllipse(in);
        // The stem hangs below the centre with its dot above; ErrorCircle is the same sign turned
        // over, with the dot at the bottom.
        p.drawLine(QPointF(in.center().x(), in.center().y() - s * 0.02),
                   QPointF(in.center().x(), in.bottom() - s * 0.18));
        p.drawPoint(QPointF(in.center().x(), in.top() + s * 0.2));
        break;
    case Kind::ErrorCircle:
        p.drawEllipse(in);
        p.drawLine(QPointF(in.center().x(), in.top() + s * 0.18),
                   QPointF(in.center().x(), in.center().y() + s * 0.05));
        p.drawPoint(QPointF(in.center().x(), in.bottom() - s * 0.18));
        break;
    // A kind of another group draws nothing here, so a new kind needs a case both in this
    // painter's switch and in the one of Icons::paint().
    default:
        break;
    }
}

// The sync and network indicators.
void paintConnectionIcon(QPainter& p, const IconFrame& f, Icons::Kind kind) {
    using Kind = Icons::Kind;
    const auto& [r, in, s, color, pen] = f;
    switch (kind) {
    case Kind::CloudDone:
    case Kind::CloudUpload:
    case Kind::CloudOff: {
        // The cloud takes nearly the whole square rather than the inner one, because its own path
        // already leaves the top fifth and a strip at the bottom empty.
        p.drawPath(cloud(r.adjusted(s * 0.04, 0, -s * 0.04, -s * 0.04)));
        // The marks are centred at 0.6 of the height, not at the middle of the square, to sit in
        // the wide lower part of the cloud.
        const QPointF c(r.center().x(), r.top() + s * 0.6);
        if (kind == Kind::CloudDone) {
            p.drawPolyline(QPolygonF{c + QPointF(-s * 0.12, 0), c + QPointF(-s * 0.03, s * 0.09),
                                     c + QPointF(s * 0.13, -s * 0.09)});
        } else if (kind == Kind::CloudUpload) {
            p.drawLine(c + QPointF(0, s * 0.12), c + QPointF(0, -s * 0.12));
            p.drawPolyline(QPolygonF{c + QPointF(-s * 0.08, -s * 0.04), c + QPointF(0, -s * 0.12),
                                     c + QPointF(s * 0.08, -s * 0.04)});
        } else {
            // An inset of 0.12 matches the margin of the inner square, so this slash runs between
            // the same corners as the one of WifiOff.
            p.drawLine(r.topLeft() + QPointF(s * 0.12, s * 0.12),
                       r.bottomRight() - QPointF(s * 0.12, s * 0.12));
        }
        break;
    }
    case Kind::Wifi:
        wifi(p, in);
        break;
    case Kind::WifiOff:
        wifi(p, in);
        p.drawLine(in.topLeft(), in.bottomRight());
        break;
    case Kind::Refresh:
        // The arc starts at 60 degrees and turns 300 anticlockwise, ending at three o'clock. The
        // gap left at the upper right is where the arrowhead goes.
        p.drawArc(in, 60 * 16, 300 * 16);
        p.drawPolyline(QPolygonF{QPointF(in.right() - s * 0.02, in.top() - s * 0.02),
                                 QPointF(in.right() - s * 0.02, in.top() + s * 0.2),
                                 QPointF(in.right() - s * 0.24, in.top() + s * 0.2)});
        break;
    default:
        break;
    }
}

// The window's own controls: menu, home, chevron, sign-out and the brand cross.
void paintChromeIcon(QPainter& p, const IconFrame& f, Icons::Kind kind) {
    using Kind = Icons::Kind;
    const auto& [r, in, s, color, pen] = f;
    switch (kind) {
    case Kind::Menu:
        // The loop runs from -1 to 1 so that the middle bar falls on the centre: with a side of 24
        // the bars lie 6 units apart.
        for (int i = -1; i <= 1; ++i)
            p.drawLine(QPointF(in.left(), in.center().y() + i * s * 0.25),
                       QPointF(in.right(), in.center().y() + i * s * 0.25));
        break;
    case Kind::Home:
        p.drawPolyline(QPolygonF{QPointF(in.left(), in.center().y()), QPointF(in.center().x(), in.top()),
                                 QPointF(in.right(), in.center().y())});
        // The walls start just under the roof. The roof climbs at 45 degrees, so 0.12 of the side
        // in from the eaves it is 0.12 above the centre line, and the walls begin at 0.1. The line
        // stays open at the top, where the roof closes the shape.
        p.drawPolyline(QPolygonF{QPointF(in.left() + s * 0.12, in.center().y() - s * 0.1),
                                 QPointF(in.left() + s * 0.12, in.bottom()),
                                 QPointF(in.right() - s * 0.12, in.bottom()),
                                 QPointF(in.right() - s * 0.12, in.center().y() - s * 0.1)});
        break;
    case Kind::Chevron:
        p.drawPolyline(QPolygonF{in.center() + QPointF(-s * 0.1, -s * 0.22),
                                 in.center() + QPointF(s * 0.12, 0),
                                 in.center() + QPointF(-s * 0.1, s * 0.22)});
        break;
    case Kind::Logout:
        // The frame is open to the right, and the arrow below leaves through that opening.
        p.drawPolyline(QPolygonF{QPointF(in.center().x(), in.top()), QPointF(in.left(), in.top()),
                                 QPointF(in.left(), in.bottom()), QPointF(in.center().x(), in.bottom())});
        p.drawLine(QPointF(in.center().x() - s * 0.05, in.center().y()),
                   QPointF(in.right(), in.center().y()));
        p.drawPolyline(QPolygonF{QPointF(in.right() - s * 0.15, in.center().y() - s * 0.15),
                                 QPointF(in.right(), in.center().y()),
                                 QPointF(in.right() - s * 0.15, in.center().y() + s * 0.15)});
        break;
    case Kind::PharmacyCross: {
        // The cross is two filled bars without an outline, so each is exactly 0.26 of the side
        // thick. They are painted one over the other, and with an opaque colour the overlap does
        // not show.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        const double arm = s * 0.26;
        p.drawRoundedRect(QRectF(r.center().x() - arm / 2, in.top(), arm, in.height()), 2, 2);
        p.drawRoundedRect(QRectF(in.left(), r.center().y() - arm / 2, in.width(), arm), 2, 2);
        break;
    }
    default:
        break;
    }
}

// Notices and conversation.
void paintMessageIcon(QPainter& p, const IconFrame& f, Icons::Kind kind) {
    using Kind = Icons::Kind;
    const auto& [r, in, s, color, pen] = f;
    switch (kind) {
    case Kind::Bell: {
        QPainterPath bell;
        // The outline runs along the rim from left to right, up the right side to the top centre
        // and down the left side in mirror image. It ends where it began, so it needs no closing
        // line.
        bell.moveTo(in.left() + s * 0.05, in.bottom() - s * 0.15);
        bell.lineTo(in.right() - s * 0.05, in.bottom() - s * 0.15);
        bell.cubicTo(in.right() - s * 0.15, in.bottom() - s * 0.3, in.right() - s * 0.1, in.top(),
                     in.center().x(), in.top());
        bell.cubicTo(in.left() + s * 0.1, in.top(), in.left() + s * 0.15, in.bottom() - s * 0.3,
                     in.left() + s * 0.05, in.bottom() - s * 0.15);
        p.drawPath(bell);
        // The clapper is a short line at the bottom edge, in the gap left under the rim.
        p.drawLine(QPointF(in.center().x() - s * 0.08, in.bottom()),
                   QPointF(in.center().x() + s * 0.08, in.bottom()));
        break;
    }
    case Kind::Support: {
        // The bubble stops 0.2 of the side short of the bottom to leave room for its tail.
        p.drawRoundedRect(in.adjusted(0, 0, 0, -s * 0.2), s * 0.12, s * 0.12);
        p.drawLine(QPointF(in.left() + s * 0.2, in.bottom() - s * 0.2),
                   QPointF(in.left() + s * 0.12, in.bottom()));
        // Three dots, spaced evenly. They sit 0.1 above the centre of the inner square, which is
        // the centre of the shortened bubble.
        for (int i = -1; i <= 1; ++i)
            p.drawPoint(QPointF(in.center().x() + i * s * 0.16, in.center().y() - s * 0.1));
        break;
    }
    case Kind::Megaphone: {
        // A horn opening to the right, with its handle below.
        QPainterPath horn;
        horn.moveTo(in.left(), in.center().y() - s * 0.12);
        horn.lineTo(in.left() + s * 0.22, in.center().y() - s * 0.12);
        horn.lineTo(in.right(), in.top() + s * 0.05);
        horn.lineTo(in.right(), in.bottom() - s * 0.15);
        horn.lineTo(in.left() + s * 0.22, in.center().y() + s * 0.14);
        horn.lineTo(in.left(), in.center().y() + s * 0.14);
        horn.closeSubpath();
        p.drawPath(horn);
        p.drawLine(QPointF(in.left() + s * 0.14, in.center().y() + s * 0.14),
                   QPointF(in.left() + s * 0.24, in.bottom()));
        break;
    }
    case Kind::Send: {
        // A paper plane pointing right.
        QPainterPath plane;
        plane.moveTo(in.left(), in.top() + s * 0.05);
        plane.lineTo(in.right(), in.center().y());
        plane.lineTo(in.left(), in.bottom() - s * 0.05);
        plane.lineTo(in.left() + s * 0.14, in.center().y());
        plane.closeSubpath();
        p.drawPath(plane);
        // The fold of the paper, from the notch in the tail to the middle.
        p.drawLine(QPointF(in.left() + s * 0.14, in.center().y()), QPointF(in.center().x(), in.center().y()));
        break;
    }
    default:
        break;
    }
}

// The sign-in and account fields.
void paintSignInIcon(QPainter& p, const IconFrame& f, Icons::Kind kind) {
    using Kind = Icons::Kind;
    const auto& [r, in, s, color, pen] = f;
    switch (kind) {
    case Kind::Eye:
    case Kind::EyeOff: {
        QPainterPath eye;
        eye.moveTo(in.left(), in.center().y());
        // The control points lie outside the inner square, but a quadratic curve reaches only
        // halfway to its control point. Here that point is 0.38 + 0.1 = 0.48 of the side above the
        // centre, so the lid peaks at 0.24, twice the radius of the pupil.
        eye.quadTo(in.center().x(), in.top() - s * 0.1, in.right(), in.center().y());
        eye.quadTo(in.center().x(), in.bottom() + s * 0.1, in.left(), in.center().y());
        p.drawPath(eye);
        p.drawEllipse(in.center(), s * 0.12, s * 0.12);
        if (kind == Kind::EyeOff)
            p.drawLine(in.topLeft(), in.bottomRight());
        break;
    }
    case Kind::Mail:
        p.drawRoundedRect(in.adjusted(0, s * 0.1, 0, -s * 0.1), 2, 2);
        // The flap starts just below the envelope's top edge and meets at the centre.
        p.drawPolyline(QPolygonF{QPointF(in.left(), in.top() + s * 0.12), in.center(),
                                 QPointF(in.right(), in.top() + s * 0.12)});
        break;
    case Kind::Lock:
        p.drawRoundedRect(
            QRectF(in.left(), in.center().y() - s * 0.05, in.width(), in.height() / 2 + s * 0.05), 2, 2);
        // The shackle is the upper half of an ellipse 0.5 of the side high, so it ends 0.25 below
        // the top. The two straight lines continue from there and reach slightly into the body,
        // which begins 0.05 above the centre, so no gap shows.
        p.drawArc(QRectF(in.center().x() - s * 0.2, in.top(), s * 0.4, s * 0.5), 0, 180 * 16);
        p.drawLine(QPointF(in.center().x() - s * 0.2, in.top() + s * 0.25),
                   QPointF(in.center().x() - s * 0.2, in.center().y()));
        p.drawLine(QPointF(in.center().x() + s * 0.2, in.top() + s * 0.25),
                   QPointF(in.center().x() + s * 0.2, in.center().y()));
        break;
    case Kind::Key:
        // The ring is 0.32 of the side across, and the shaft starts at its right edge so that no
        // line crosses the hole.
        p.drawEllipse(QRectF(in.left(), in.center().y() - s * 0.16, s * 0.32, s * 0.32));
        p.drawLine(QPointF(in.left() + s * 0.32, in.center().y()), QPointF(in.right(), in.center().y()));
        p.drawLine(QPointF(in.right() - s * 0.1, in.center().y()),
                   QPointF(in.right() - s * 0.1, in.center().y() + s * 0.14));
        break;
    default:
        break;
    }
}

// The sections of the sidebar.
void paintSectionIcon(QPainter& p, const IconFrame& f, Icons::Kind kind) {
    using Kind = Icons::Kind;
    const auto& [r, in, s, color, pen] = f;
    switch (kind) {
    case Kind::Shop:
    case Kind::Business:
        p.drawRect(QRectF(in.left() + s * 0.06, in.center().y() - s * 0.06, in.width() - s * 0.12,
                          in.height() / 2 + s * 0.06));
        // The awning is left open below: the top edge of the wall, at the same height, closes it.
        p.drawPolyline(QPolygonF{
            QPointF(in.left(), in.center().y() - s * 0.06), QPointF(in.left() + s * 0.1, in.top()),
            QPointF(in.right() - s * 0.1, in.top()), QPointF(in.right(), in.center().y() - s * 0.06)});
        p.drawRect(QRectF(in.center().x() - s * 0.08, in.bottom() - s * 0.24, s * 0.16, s * 0.24));
        break;
    case Kind::Settings:
        // This sign is a character of the application font rather than a path. It gets the whole
        // square, since the glyph is already sized to 0.8 of it.
        glyph(p, r, QChar(0x2699), color);
        break;
    case Kind::Dashboard:
        // i % 2 picks the column and i / 2 the row, so tile 3 is at the lower right. Tiles of 0.45
        // at steps of 0.55 leave a gap of 0.1 and fill the square exactly.
        for (int i = 0; i < 4; ++i)
            p.drawRoundedRect(QRectF(in.left() + (i % 2) * in.width() * 0.55,
                                     in.top() + (i / 2) * in.height() * 0.55, in.width() * 0.45,
                                     in.height() * 0.45),
                              2, 2);
        break;
    case Kind::Cart:
        // One stroke draws the handle, the sloping left side, the bottom, the right side and the
        // rim. The rim ends on the sloping side, which is about 0.18 from the left at that height,
        // and so closes the basket.
        p.drawPolyline(QPolygonF{QPointF(in.left(), in.top()), QPointF(in.left() + s * 0.14, in.top()),
                                 QPointF(in.left() + s * 0.26, in.bottom() - s * 0.22),
                                 QPointF(in.right() - s * 0.04, in.bottom() - s * 0.22),
                                 QPointF(in.right(), in.top() + s * 0.16),
                                 QPointF(in.left() + s * 0.18, in.top() + s * 0.16)});
        p.drawEllipse(QPointF(in.left() + s * 0.3, in.bottom() - s * 0.04), s * 0.05, s * 0.05);
        p.drawEllipse(QPointF(in.right() - s * 0.1, in.bottom() - s * 0.04), s * 0.05, s * 0.05);
        break;
    case Kind::History:
        // The dial starts at twelve o'clock and turns 300 degrees anticlockwise, leaving it open
        // between 30 and 90 degrees.
        p.drawArc(in, 90 * 16, 300 * 16);
        p.drawLine(in.center(), in.center() + QPointF(0, -s * 0.22));
        p.drawLine(in.center(), in.center() + QPointF(s * 0.16, s * 0.08));
        break;
    case Kind::Purchases:
    case Kind::Products:
        p.drawRect(in.adjusted(0, s * 0.2, 0, 0));
        p.drawPolyline(
            QPolygonF{QPointF(in.left(), in.top() + s * 0.2), QPointF(in.left() + s * 0.15, in.top()),
                      QPointF(in.right() - s * 0.15, in.top()), QPointF(in.right(), in.top() + s * 0.2)});
        // The same box serves both kinds: a vertical line marks purchases and a horizontal one
        // marks products.
        if (kind == Kind::Purchases)
            p.drawLine(QPointF(in.center().x(), in.top() + s * 0.3),
                       QPointF(in.center().x(), in.bottom() - s * 0.1));
        else
            p.drawLine(QPointF(in.left() + s * 0.2, in.top() + s * 0.4),
                       QPointF(in.right() - s * 0.2, in.top() + s * 0.4));
        break;
    case Kind::Customers:
    case Kind::Suppliers:
        p.drawEllipse(QPointF(in.center().x(), in.top() + s * 0.18), s * 0.16, s * 0.16);
        // The shoulders are the upper half of an ellipse. Its rectangle starts at the centre and
        // is as high as the inner square, so its middle, where the half ends, falls on the bottom
        // edge.
        p.drawArc(QRectF(in.left() + s * 0.05, in.center().y(), in.width() - s * 0.1, in.height()), 0,
                  180 * 16);
        if (kind == Kind::Suppliers)
            p.drawLine(QPointF(in.left(), in.bottom()), QPointF(in.right(), in.bottom()));
        break;
    case Kind::Ledger:
    case Kind::Document:
        p.drawRoundedRect(in.adjusted(s * 0.1, 0, -s * 0.1, 0), 2, 2);
        // The inner square is 0.76 of the side high, so lines at 0.19, 0.38 and 0.57 divide the
        // page into four equal strips.
        for (int i = 1; i <= 3; ++i)
            p.drawLine(QPointF(in.left() + s * 0.22, in.top() + i * s * 0.19),
                       QPointF(in.right() - s * 0.22, in.top() + i * s * 0.19));
        break;
    default:
        break;
    }
}

// Buttons that act on a row or a document.
void paintActionIcon(QPainter& p, const IconFrame& f, Icons::Kind kind) {
    using Kind = Icons::Kind;
    const auto& [r, in, s, color, pen] = f;
    switch (kind) {
    case Kind::Delete:
        p.drawRect(
            QRectF(in.left() + s * 0.12, in.top() + s * 0.18, in.width() - s * 0.24, in.height() - s * 0.18));
        // The lid is a separate line, 0.06 of the side above the bin.
        p.drawLine(QPointF(in.left(), in.top() + s * 0.12), QPointF(in.right(), in.top() + s * 0.12));
        break;
    case Kind::Pencil: {
        QPainterPath body;
        // The first four points make the slanted shaft, and the last one, in the bottom left
        // corner, is the tip.
        body.moveTo(in.left() + s * 0.06, in.bottom() - s * 0.22);
        body.lineTo(in.right() - s * 0.22, in.top() + s * 0.06);
        body.lineTo(in.right() - s * 0.06, in.top() + s * 0.22);
        body.lineTo(in.left() + s * 0.22, in.bottom() - s * 0.06);
        body.lineTo(in.left(), in.bottom());
        body.closeSubpath();
        p.drawPath(body);
        break;
    }
    case Kind::Plus:
        p.drawLine(QPointF(in.center().x(), in.top() + s * 0.08),
                   QPointF(in.center().x(), in.bottom() - s * 0.08));
        p.drawLine(QPointF(in.left() + s * 0.08, in.center().y()),
                   QPointF(in.right() - s * 0.08, in.center().y()));
        break;
    case Kind::Medication: {
        // A capsule lying on its side, one half filled.
        p.translate(in.center());
        // With the origin moved to the centre, the capsule can be laid out level around zero and
        // still turn about its own middle. The minus sign turns it anticlockwise, raising the
        // right end. The restore in paint() undoes both changes.
        p.rotate(-45);
        const QRectF capsule(-s * 0.4, -s * 0.16, s * 0.8, s * 0.32);
        // The corner radius is half the capsule's height, which makes the ends full half circles.
        p.drawRoundedRect(capsule, s * 0.16, s * 0.16);
        QPainterPath half;
        half.addRoundedRect(capsule, s * 0.16, s * 0.16);
        QPainterPath left;
        left.addRect(QRectF(capsule.left(), capsule.top(), capsule.width() / 2, capsule.height()));
        // Cutting the capsule's shape with a rectangle over its left half keeps the rounded end,
        // which filling the rectangle alone would overrun.
        p.fillPath(half.intersected(left), color);
        break;
    }
    case Kind::Return: {
        QPainterPath arrow;
        arrow.moveTo(in.right(), in.bottom() - s * 0.1);
        arrow.lineTo(in.right(), in.center().y());
        // The arc starts at the middle of its rectangle's right side, on the line just drawn, and
        // turns a quarter circle up to the top. That is at 0.15 of the side, the height at which
        // the line to the arrow's tip runs on.
        arrow.arcTo(QRectF(in.left() + s * 0.2, in.top() + s * 0.15, in.width() - s * 0.2, in.height() * 0.7),
                    0, 90);
        arrow.lineTo(in.left() + s * 0.1, in.top() + s * 0.15);
        p.drawPath(arrow);
        p.drawLine(QPointF(in.left() + s * 0.1, in.top() + s * 0.15),
                   QPointF(in.left() + s * 0.28, in.top()));
        p.drawLine(QPointF(in.left() + s * 0.1, in.top() + s * 0.15),
                   QPointF(in.left() + s * 0.28, in.top() + s * 0.3));
        break;
    }
    case Kind::Print:
        p.drawRect(QRectF(in.left() + s * 0.2, in.top(), in.width() - s * 0.4, s * 0.22));
        p.drawRoundedRect(QRectF(in.left(), in.top() + s * 0.22, in.width(), s * 0.36), 2, 2);
        // The printed sheet starts inside the body, which ends at 0.58 of the side. With no brush
        // set, both outlines stay visible where they overlap.
        p.drawRect(QRectF(in.left() + s * 0.2, in.top() + s * 0.46, in.width() - s * 0.4, s * 0.34));
        break;
    default:
        break;
    }
}

} // namespace

void Icons::paint(QPainter& p, const QRectF& box, Kind kind, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The icon keeps its shape in an oblong box: 40 by 24 gives a side of 24, centred with 8 units
    // free at the left and right.
    const double s = qMin(box.width(), box.height());
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    const QRectF in = r.adjusted(s * 0.12, s * 0.12, -s * 0.12, -s * 0.12);
    // The line grows with the icon but never gets thinner than 1.2: a side of 24 gives about 2.2,
    // while 12 would give 1.09 and is raised.
    QPen pen(color, qMax(1.2, s / 11.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The values must stand in the member order of IconFrame.
    const IconFrame frame{r, in, s, color, pen};
    // There is no default here, so compilers that check switches over an enum can report a kind
    // left out.
    switch (kind) {
    case Kind::Dot:
    case Kind::Timer:
    case Kind::Clock:
    case Kind::Danger:
    case Kind::Cancel:
    case Kind::Check:
    case Kind::Warning:
    case Kind::ShieldFilled:
    case Kind::ShieldOutlined:
    case Kind::Info:
    case Kind::ErrorCircle:
        paintStatusIcon(p, frame, kind);
        break;
    case Kind::CloudDone:
    case Kind::CloudUpload:
    case Kind::CloudOff:
    case Kind::Wifi:
    case Kind::WifiOff:
    case Kind::Refresh:
        paintConnectionIcon(p, frame, kind);
        break;
    case Kind::Menu:
    case Kind::Home:
    case Kind::Chevron:
    case Kind::Logout:
    case Kind::PharmacyCross:
        paintChromeIcon(p, frame, kind);
        break;
    case Kind::Bell:
    case Kind::Support:
    case Kind::Megaphone:
    case Kind::Send:
        paintMessageIcon(p, frame, kind);
        break;
    case Kind::Eye:
    case Kind::EyeOff:
    case Kind::Mail:
    case Kind::Lock:
    case Kind::Key:
        paintSignInIcon(p, frame, kind);
        break;
    case Kind::Shop:
    case Kind::Business:
    case Kind::Settings:
    case Kind::Dashboard:
    case Kind::Cart:
    case Kind::History:
    case Kind::Purchases:
    case Kind::Products:
    case Kind::Customers:
    case Kind::Suppliers:
    case Kind::Ledger:
    case Kind::Document:
        paintSectionIcon(p, frame, kind);
        break;
    case Kind::Delete:
    case Kind::Pencil:
    case Kind::Plus:
    case Kind::Medication:
    case Kind::Return:
    case Kind::Print:
        paintActionIcon(p, frame, kind);
        break;
    }
    p.restore();
}

QIcon Icons::icon(Kind kind, const QColor& color, int size) {
    QIcon result;
    // Two pixmaps serve normal and high-density screens. For size 20 they are 20 and 40 pixels
    // wide, and the ratio set below makes both count as 20 units.
    for (const int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        // A new pixmap has undefined contents, so it is cleared before drawing.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(painter, QRectF(0, 0, size * scale, size * scale), kind, color);
        painter.end();
        // The ratio is set only after painting. Set earlier, it would scale the painter as well,
        // and a box of size * scale would run over the edge of the pixmap.
        pixmap.setDevicePixelRatio(scale);
        result.addPixmap(pixmap);
    }
    return result;
}
