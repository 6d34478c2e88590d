// launcher_pictures.cpp: see launcher_pictures.h. A sky over a field of ripe
// grain: the product's name, 晴禾, is "fair weather, growing grain".
#include "launcher/ui/launcher_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>
#include <cmath>

namespace launcher::ui {

// The layers are painted in this order, each over the last: sky, sun glow, far ridge, near ridge,
// stalks. Changing the order hides earlier layers. Positions scale with the size, but the stalk
// spacing and line widths stay in fixed pixels.
QImage backgroundPicture(const QSize& size) {
  QImage image(size, QImage::Format_RGB32);
  const qreal w = size.width();
  const qreal h = size.height();
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);

  QLinearGradient sky(0, 0, 0, h);
  sky.setColorAt(0.0, QColor(0x1b, 0x3f, 0x7a));
  sky.setColorAt(0.65, QColor(0x6f, 0xa8, 0xdc));
  sky.setColorAt(1.0, QColor(0xbf, 0xdc, 0xf2));
  p.fillRect(image.rect(), sky);

  // The glow is centred at 30% of the width and 62% of the height, with a radius of 22% of the
  // height. Its alpha reaches 0 at the rim, so filling the whole rectangle tints only that disc.
  QRadialGradient sun(QPointF(w * 0.30, h * 0.62), h * 0.22);
  sun.setColorAt(0.0, QColor(255, 244, 200, 230));
  sun.setColorAt(0.45, QColor(255, 214, 120, 120));
  sun.setColorAt(1.0, QColor(255, 214, 120, 0));
  p.fillRect(image.rect(), sun);

  // Two ridges of grain, the nearer one darker.
  const auto ridge = [&](qreal top, qreal wave, const QColor& light, const QColor& dark) {
    QPainterPath path;
    path.moveTo(0, h);
    path.lineTo(0, top);
    // The crest starts at `top` on the left edge, bends through control points a wave above and
    // below, and ends half a wave above `top` on the right edge.
    path.cubicTo(w * 0.30, top - wave, w * 0.60, top + wave, w, top - wave * 0.5);
    path.lineTo(w, h);
    path.closeSubpath();
    // The gradient runs from the highest point the crest can reach down to the bottom, so each
    // ridge shades from `light` to `dark` downwards.
    QLinearGradient fill(0, top - wave, 0, h);
    fill.setColorAt(0.0, light);
    fill.setColorAt(1.0, dark);
    p.fillPath(path, fill);
  };
  ridge(h * 0.72, h * 0.06, QColor(0xe8, 0xc4, 0x6a), QColor(0xc4, 0x8f, 0x2c));
  ridge(h * 0.84, h * 0.05, QColor(0xd2, 0x9a, 0x34), QColor(0x8a, 0x5a, 0x14));

  // Stalks along the near ridge.
  p.setPen(QPen(QColor(0x6e, 0x45, 0x0c, 160), 1.2));
  // Stalks are placed every 11 pixels from x = 6. The fmod term is a fixed jitter, so the same
  // size always draws the same stalks. For example, at h = 480 and x = 6: 43.8 mod 24 = 19.8, so
  // the top is 412.8 + 19.8 = 432.6.
  for (qreal x = 6; x < w; x += 11) {
    const qreal base = h - 2;
    const qreal top = h * 0.86 + std::fmod(x * 7.3, h * 0.05);
    p.drawLine(QPointF(x, base), QPointF(x + 3, top));
    p.drawEllipse(QPointF(x + 3.5, top - 3), 1.6, 4.0);
  }
  return image;
}

// Three pixmaps are added (16, 32 and 48 pixels), so the icon can pick the nearest size. The glyph
// is 3/4 of the side: 12, 24 or 36 pixels.
QIcon launcherIcon() {
  QIcon icon;
  for (int side : {16, 32, 48}) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, side);
    fill.setColorAt(0.0, QColor(0x2e, 0x6d, 0xb4));
    fill.setColorAt(1.0, QColor(0xc4, 0x8f, 0x2c));
    p.setBrush(fill);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0.5, 0.5, side - 1.0, side - 1.0), side / 6.0, side / 6.0);
    QFont font;
    font.setPixelSize(side * 3 / 4);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, side, side), Qt::AlignCenter, QStringLiteral("禾"));
    // The painter is ended before the pixmap goes into the icon, so the drawing is complete when
    // it is added.
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace launcher::ui
