// Draws the program's icons into this folder (PNG), and the program's icon at the
// theme sizes into packaging/icons. Not part of the build:
//   cmake --build <dir> --target tcese-draw-icons && <dir>/tcese-draw-icons app/icons packaging/icons
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

#include <cstdio>
#include <functional>

namespace {

// Teal shared by the maker mark's inner square and the program icon. The darker teal below fills
// the emblem's shield.
const QColor kTeal(0, 128, 128);
const QColor kDarkTeal(0, 90, 90);

// The folder each save call writes into. main sets it from argv[1], or "." when that is absent,
// and later switches it to argv[2] for the theme sizes. Each save goes to whichever folder was set
// last.
QString gOut;

// Draws one icon into a transparent size × size image, then scales the painter so the drawing code
// works in a square of side `logical`. For example, size 64 with logical 32 gives a factor of 2,
// so a point at x = 16 lands on pixel 32. A failed write only prints to stderr: the program goes
// on and still returns 0.
void save(const char* name, int size, const std::function<void(QPainter&)>& draw, int logical = 32) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Filling it with transparent keeps everything outside
    // the shapes see-through.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(double(size) / logical, double(size) / logical);
    draw(p);
    // Ends painting so every stroke is in the image before it is written out.
    p.end();
    // Only the bare name is given, so the same name lands in whichever folder gOut holds at the
    // time.
    const QString path = QDir(gOut).filePath(QString::fromLatin1(name));
    if (!img.save(path, "PNG")) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// A sheet of paper with a folded corner, in a 32 x 32 box.
void page(QPainter& p, const QColor& fill, const QColor& edge) {
    // The outline runs clockwise from the top-left. It cuts the top-right corner diagonally from
    // (20,3) to (26,9), then closes back up the left edge at x 7.
    QPainterPath path;
    path.moveTo(7, 3);
    path.lineTo(20, 3);
    path.lineTo(26, 9);
    path.lineTo(26, 29);
    path.lineTo(7, 29);
    path.closeSubpath();
    // The outline and the fold share one pen 1.5 units wide. At save's default scale that is 1.5
    // px on a 32 px icon and 3 px on a 64 px one.
    p.setPen(QPen(edge, 1.5));
    p.setBrush(fill);
    p.drawPath(path);
    // The fold path is left open but drawn with a brush. Filling closes it implicitly, so the
    // triangle (20,3)–(20,9)–(26,9) is filled. The pen strokes only the two drawn sides.
    QPainterPath fold;
    fold.moveTo(20, 3);
    fold.lineTo(20, 9);
    fold.lineTo(26, 9);
    p.setBrush(edge.lighter(160));
    p.drawPath(fold);
}

// Draws rules from x 10.5 to 22.5, one every 4 units from `from` up to `to` inclusive. For
// example, 10..18 gives lines at 10, 14 and 18, and 10..22 gives four. When to is below from, no
// line is drawn.
void textLines(QPainter& p, int from, int to, const QColor& c) {
    p.setPen(QPen(c, 1.6));
    for (int y = from; y <= to; y += 4) p.drawLine(QPointF(10.5, y), QPointF(22.5, y));
}

// Draws a filled circle of radius r at c. Its outline is the fill colour darkened by factor 140,
// that is, its value divided by 1.4.
void badge(QPainter& p, const QColor& fill, const QPointF& c, double r) {
    p.setPen(QPen(fill.darker(140), 1.2));
    p.setBrush(fill);
    p.drawEllipse(c, r, r);
}

// Draws a white tick scaled by s, with a stroke 0.28·s wide. With s = 9 on the badge at (21,22),
// its points are (16.95,22), (19.92,25.15) and (25.5,18.58), and the stroke is about 2.5 units
// wide.
void check(QPainter& p, const QPointF& c, double s) {
    p.setPen(QPen(Qt::white, s * 0.28, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPolygonF l;
    l << c + QPointF(-s * 0.45, 0) << c + QPointF(-s * 0.12, s * 0.35) << c + QPointF(s * 0.5, -s * 0.38);
    p.drawPolyline(l);
}

// Draws two white diagonals through c, each reaching 0.35·s from it along both axes. With s = 9
// they span 3.15 units each way. Only lines are drawn, so the brush is left as it was.
void cross(QPainter& p, const QPointF& c, double s) {
    p.setPen(QPen(Qt::white, s * 0.28, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-s * 0.35, -s * 0.35), c + QPointF(s * 0.35, s * 0.35));
    p.drawLine(c + QPointF(s * 0.35, -s * 0.35), c + QPointF(-s * 0.35, s * 0.35));
}

// Step i draws a chord over the angles (i ± 0.5)·π/8. Even steps sit at radius r (teeth) and odd
// steps at 0.75·r (gaps). With r = 9, the teeth reach 9 units from c and the gaps 6.75.
void gear(QPainter& p, const QPointF& c, double r, const QColor& col) {
    QPainterPath path;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        const double a0 = (i - 0.5) * M_PI / teeth;
        const double a1 = (i + 0.5) * M_PI / teeth;
        const double rr = (i % 2 == 0) ? r : r * 0.75;
        const QPointF p0 = c + QPointF(rr * qCos(a0), rr * qSin(a0));
        const QPointF p1 = c + QPointF(rr * qCos(a1), rr * qSin(a1));
        // Only the first point starts the path. Each later p0 lies on the same angle as the
        // previous step's p1, at the other radius, so the lineTo between them is a radial flank.
        if (i == 0)
            path.moveTo(p0);
        else
            path.lineTo(p0);
        path.lineTo(p1);
    }
    // The last p1, at angle 15.5·π/8 and radius 0.75·r, shares the first p0's angle. Closing
    // therefore adds the last flank.
    path.closeSubpath();
    QPainterPath hole;
    // Subtracting a circle of radius 0.32·r makes the hub a real hole, so whatever was drawn under
    // the gear shows through it.
    hole.addEllipse(c, r * 0.32, r * 0.32);
    p.setPen(QPen(col.darker(150), 1));
    p.setBrush(col);
    p.drawPath(path.subtracted(hole));
}

// Draws the back panel with its tab first, in the colour darkened by factor 115. The front panel
// is then drawn over it from y 14 down, so the back shows only above y 14 and through the front's
// slanted left edge.
void folder(QPainter& p, const QColor& col) {
    QPainterPath back;
    back.moveTo(3, 8);
    back.lineTo(12, 8);
    back.lineTo(15, 11);
    back.lineTo(29, 11);
    back.lineTo(29, 27);
    back.lineTo(3, 27);
    back.closeSubpath();
    p.setPen(QPen(col.darker(150), 1.3));
    p.setBrush(col.darker(115));
    p.drawPath(back);
    QPainterPath front;
    front.moveTo(3, 27);
    front.lineTo(6, 14);
    front.lineTo(31, 14);
    front.lineTo(29, 27);
    front.closeSubpath();
    p.setBrush(col);
    p.drawPath(front);
}

// The head is a circle of radius 0.28·s centred 0.55·s above `at`. The body is a curve rising from
// (±0.5·s, +0.5·s), and closing it adds a flat base. With s = 12 at (9,19), the head is centred at
// (9,12.4) and the base lies on y 25.
void person(QPainter& p, const QPointF& at, double s, const QColor& col) {
    p.setPen(QPen(col.darker(150), 1));
    p.setBrush(col);
    p.drawEllipse(at + QPointF(0, -s * 0.55), s * 0.28, s * 0.28);
    QPainterPath body;
    body.moveTo(at + QPointF(-s * 0.5, s * 0.5));
    body.cubicTo(at + QPointF(-s * 0.5, -s * 0.2), at + QPointF(s * 0.5, -s * 0.2), at + QPointF(s * 0.5, s * 0.5));
    body.closeSubpath();
    p.drawPath(body);
}

}  // namespace

int main(int argc, char** argv) {
    // QT_QPA_PLATFORM selects Qt's platform plugin. Setting it before the application object
    // exists lets the tool draw without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Text is drawn with QFont in two icons, and that needs a QGuiApplication to exist first.
    QGuiApplication app(argc, argv);
    // The folder for every icon up to programa.png. Without an argument, the icons land in the
    // current directory.
    gOut = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");

    // File states 0..3.
    save("estado0.png", 32, [](QPainter& p) {
        page(p, Qt::white, QColor(120, 120, 120));
        textLines(p, 10, 18, QColor(170, 170, 170));
        // Each state icon puts a badge of radius 8.5 at (21,22). It reaches x 29.5 and y 30.5,
        // still inside the 32 × 32 box.
        badge(p, QColor(210, 40, 40), QPointF(21, 22), 8.5);
        cross(p, QPointF(21, 22), 9);
    });
    save("estado1.png", 32, [](QPainter& p) {
        page(p, Qt::white, QColor(120, 120, 120));
        textLines(p, 10, 18, QColor(170, 170, 170));
        badge(p, QColor(40, 160, 60), QPointF(21, 22), 8.5);
        check(p, QPointF(21, 22), 9);
    });
    save("estado2.png", 32, [](QPainter& p) {
        // Unlike the other three states, this page has no rules and uses a greyer fill and edge.
        page(p, QColor(245, 245, 245), QColor(150, 150, 150));
        badge(p, QColor(230, 170, 20), QPointF(21, 22), 8.5);
        p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(17, 22), QPointF(25, 22));
    });
    save("estado3.png", 32, [](QPainter& p) {
        page(p, Qt::white, QColor(120, 120, 120));
        textLines(p, 10, 14, QColor(170, 170, 170));
        badge(p, QColor(40, 110, 210), QPointF(21, 22), 8.5);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // Draws three dots of radius 1.5 at x 16.8, 21 and 25.2 (21 + i · 4.2 for i = -1, 0, 1).
        for (int i = -1; i <= 1; ++i) p.drawEllipse(QPointF(21 + i * 4.2, 22), 1.5, 1.5);
    });

    // Buttons of the generation panel.
    save("fechar.png", 32, [](QPainter& p) {
        p.setPen(QPen(QColor(90, 60, 30), 1.3));
        p.setBrush(QColor(170, 120, 70));
        // The frame runs from y 3 to 29. The door polygon drawn next reaches y 31, past that
        // bottom edge.
        p.drawRect(QRectF(6, 3, 15, 26));
        p.setBrush(QColor(200, 150, 90));
        QPolygonF door;
        door << QPointF(6, 3) << QPointF(15, 6) << QPointF(15, 31) << QPointF(6, 29);
        p.drawPolygon(door);
        p.setPen(QPen(QColor(30, 130, 50), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(19, 16), QPointF(29, 16));
        // The arrow head's arms meet the shaft's end at (29,16). Round joins and caps keep the tip
        // blunt.
        p.drawPolyline(QPolygonF() << QPointF(25, 12) << QPointF(29, 16) << QPointF(25, 20));
    });
    save("cancelar.png", 32, [](QPainter& p) {
        QPolygonF oct;
        // Places eight vertices on a circle of radius 13 around (16,16), offset by π/8. The edges
        // between ±π/8 and between 3π/8 and 5π/8 come out vertical and horizontal, so the octagon
        // has flat sides.
        for (int i = 0; i < 8; ++i) {
            const double a = (i + 0.5) * M_PI / 4;
            oct << QPointF(16 + 13 * qCos(a), 16 + 13 * qSin(a));
        }
        p.setPen(QPen(QColor(130, 20, 20), 1.3));
        p.setBrush(QColor(210, 40, 40));
        p.drawPolygon(oct);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // The bar spans x 8..24 and y 13.5..18.5, so its centre is the octagon's centre (16,16).
        p.drawRoundedRect(QRectF(8, 13.5, 16, 5), 1.5, 1.5);
    });
    save("gerar.png", 32, [](QPainter& p) {
        page(p, Qt::white, QColor(120, 120, 120));
        textLines(p, 10, 14, QColor(170, 170, 170));
        // A gear of radius 9 at (20,21) reaches x 29 and y 30, covering the page's lower right.
        gear(p, QPointF(20, 21), 9, QColor(40, 130, 130));
    });
    save("log.png", 32, [](QPainter& p) {
        page(p, Qt::white, QColor(120, 120, 120));
        textLines(p, 10, 18, QColor(170, 170, 170));
        p.setPen(QPen(QColor(60, 60, 60), 2.2));
        // An alpha of 200 leaves the lens slightly see-through, so the rules under it still show.
        p.setBrush(QColor(200, 230, 255, 200));
        p.drawEllipse(QPointF(18, 20), 5.5, 5.5);
        p.setPen(QPen(QColor(60, 60, 60), 3.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(22, 24), QPointF(28, 30));
    });
    save("pasta.png", 32, [](QPainter& p) { folder(p, QColor(240, 190, 60)); });

    // Side bar.
    save("sb_gerar.png", 64, [](QPainter& p) {
        // The back page is shifted 3 left and 1 up between save and restore. Only it moves; the
        // front page is then drawn at its usual place, over it.
        p.save();
        p.translate(-3, -1);
        page(p, QColor(235, 235, 235), QColor(110, 110, 110));
        p.restore();
        page(p, Qt::white, QColor(110, 110, 110));
        // The rules from 10 to 22 give four lines at 10, 14, 18 and 22.
        textLines(p, 10, 22, QColor(0, 128, 128));
        p.setPen(QPen(QColor(30, 130, 50), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(17, 26), QPointF(29, 26));
        p.drawPolyline(QPolygonF() << QPointF(25, 22) << QPointF(29, 26) << QPointF(25, 30));
    });
    save("sb_unid.png", 64, [](QPainter& p) {
        p.setPen(QPen(QColor(80, 80, 80), 1.2));
        p.setBrush(QColor(230, 225, 210));
        p.drawRect(QRectF(5, 12, 22, 17));
        p.setBrush(QColor(200, 80, 60));
        QPolygonF roof;
        roof << QPointF(3, 13) << QPointF(16, 4) << QPointF(29, 13);
        p.drawPolygon(roof);
        p.setBrush(QColor(120, 170, 210));
        // Draws three windows 4 units square at x 8, 14 and 20, with the door below the middle
        // one.
        for (int x : {8, 14, 20}) p.drawRect(QRectF(x, 16, 4, 4));
        p.setBrush(QColor(120, 80, 40));
        p.drawRect(QRectF(14, 22, 4, 7));
    });
    save("sb_orc.png", 64, [](QPainter& p) {
        p.setPen(QPen(QColor(150, 110, 10), 1.2));
        p.setBrush(QColor(245, 200, 50));
        // Stacks four coins from y 22 upward in steps of 4 (22, 18, 14, 10). They are drawn bottom
        // first, so each coin covers part of the one below. Two more coins at x 13 form the second
        // stack.
        for (int i = 0; i < 4; ++i) p.drawEllipse(QRectF(4, 22 - i * 4, 16, 7));
        p.drawEllipse(QRectF(13, 20, 16, 7));
        p.drawEllipse(QRectF(13, 16, 16, 7));
        // The font is asked for by family name. If that family is missing, Qt substitutes another,
        // so the sign's look depends on the fonts installed.
        QFont f("DejaVu Sans", 7, QFont::Bold);
        p.setFont(f);
        p.setPen(QColor(150, 110, 10));
        // The sign is centred in the same rectangle as the top coin of the right stack.
        p.drawText(QRectF(13, 16, 16, 7), Qt::AlignCenter, "$");
    });
    save("sb_plano.png", 64, [](QPainter& p) {
        p.setPen(QPen(QColor(90, 90, 90), 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 4, 24, 25));
        p.setBrush(QColor(0, 128, 128));
        p.drawRect(QRectF(4, 4, 24, 5));
        p.setPen(QPen(QColor(120, 120, 120), 1));
        // Draws four rows at y 13, 17, 21 and 25, each a short column line and a longer one.
        for (int y = 13; y <= 25; y += 4) {
            p.drawLine(QPointF(6, y), QPointF(12, y));
            p.drawLine(QPointF(14, y), QPointF(26, y));
        }
    });
    save("sb_desp.png", 64, [](QPainter& p) {
        p.setPen(QPen(QColor(90, 90, 90), 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2, 5, 11, 14));
        p.drawRect(QRectF(19, 13, 11, 14));
        p.setPen(QPen(QColor(0, 128, 128), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath link;
        link.moveTo(13, 12);
        // The curve runs from the left box's right edge at x 13 to the right box's left edge at x
        // 19. Its control points give it an S shape. NoBrush keeps the open path from being
        // filled.
        link.cubicTo(18, 12, 14, 20, 19, 20);
        p.setBrush(Qt::NoBrush);
        p.drawPath(link);
    });
    save("sb_comissao.png", 64, [](QPainter& p) {
        person(p, QPointF(9, 19), 12, QColor(90, 140, 200));
        person(p, QPointF(23, 19), 12, QColor(90, 140, 200));
        // The middle figure is drawn last and larger, so it overlaps the two at its sides.
        person(p, QPointF(16, 21), 14, QColor(0, 128, 128));
    });
    save("sb_dispensa.png", 64, [](QPainter& p) {
        page(p, Qt::white, QColor(110, 110, 110));
        textLines(p, 9, 13, QColor(170, 170, 170));
        p.setPen(QPen(QColor(180, 30, 30), 1.5));
        p.setBrush(Qt::NoBrush);
        // Draws an ellipse 13 × 10 centred at (16.5,22). The line across it spans x 12 to 21,
        // inside the ellipse's x 10 to 23.
        p.drawEllipse(QPointF(16.5, 22), 6.5, 5);
        p.drawLine(QPointF(12, 22), QPointF(21, 22));
    });

    // Logos: an emblem for the court's site and a mark for the maker's.
    save(
        "tribunal.png", 128,
        [](QPainter& p) {
            // This icon draws in a 64-unit square at 128 px, the same factor of 2 as the 64 px
            // side-bar icons.
            p.setPen(QPen(QColor(230, 200, 90), 1.5));
            p.setBrush(kDarkTeal);
            QPainterPath shield;
            shield.moveTo(8, 4);
            shield.lineTo(56, 4);
            shield.lineTo(56, 30);
            // The two curves meet at (32,60), the shield's point, four units above the box's
            // bottom edge.
            shield.cubicTo(56, 46, 42, 55, 32, 60);
            shield.cubicTo(22, 55, 8, 46, 8, 30);
            shield.closeSubpath();
            p.drawPath(shield);
            // Scales.
            p.setPen(QPen(QColor(240, 215, 110), 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(32, 12), QPointF(32, 40));
            p.drawLine(QPointF(18, 17), QPointF(46, 17));
            p.drawLine(QPointF(24, 40), QPointF(40, 40));
            p.setPen(QPen(QColor(240, 215, 110), 1.2));
            // For each end of the beam at x 18 and x 46, this draws two strings down to y 28 and a
            // pan hanging from them.
            for (double x : {18.0, 46.0}) {
                p.drawLine(QPointF(x, 17), QPointF(x - 5, 28));
                p.drawLine(QPointF(x, 17), QPointF(x + 5, 28));
                QPainterPath pan;
                pan.moveTo(x - 6, 28);
                // Each pan dips to y 33 between x − 6 and x + 6. Closing it draws the straight top
                // at y 28.
                pan.cubicTo(x - 6, 33, x + 6, 33, x + 6, 28);
                pan.closeSubpath();
                p.setBrush(QColor(240, 215, 110));
                p.drawPath(pan);
            }
            QFont f("DejaVu Sans", 6, QFont::Bold);
            p.setFont(f);
            p.setPen(Qt::white);
            // The caption's rectangle spans the shield's width (8..56), between the scales' base
            // at y 40 and the point.
            p.drawText(QRectF(8, 41, 48, 10), Qt::AlignCenter, "TCE/SE");
        },
        64);
    save(
        "fabricante.png", 96,
        [](QPainter& p) {
            // The white rounded square is drawn first, then a teal one inset by 4 units, leaving a
            // white rim. The logical size is 48 at 96 px, a factor of 2.
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawRoundedRect(QRectF(1, 1, 46, 46), 9, 9);
            p.setBrush(kTeal);
            p.drawRoundedRect(QRectF(5, 5, 38, 38), 7, 7);
            p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawLine(QPointF(12, 14), QPointF(36, 14));
            p.drawLine(QPointF(24, 14), QPointF(24, 36));
        },
        48);
    // Kept as a named lambda because it is drawn more than once: at 64 px here, then at every
    // theme size.
    const auto program = [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kTeal);
        p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
        page(p, Qt::white, QColor(230, 230, 230));
        textLines(p, 10, 22, kTeal);
    };
    save("programa.png", 64, program);

    // The program's icon at the sizes of the desktop's icon theme, for the package.
    if (argc > 2) {
        // From here on, save writes into the second folder. The 64 px programa.png above already
        // went to the first.
        gOut = QString::fromLocal8Bit(argv[2]);
        // Each size gets its own scale from the same drawing. At 16 px the factor is 0.5, so a
        // 1.5-unit pen is 0.75 px. Each file is named by its size, such as tcese-48.png.
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            save(qPrintable(QStringLiteral("tcese-%1.png").arg(size)), size, program);
    }
    // Returns 0 even when a file could not be written; such failures appear only on stderr.
    return 0;
}
