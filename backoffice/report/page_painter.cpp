// page_painter.cpp: see page_painter.h.
#include "backoffice/report/page_painter.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QStringList>

namespace backoffice::report {

namespace {

// Points per design pixel: 96 design pixels make the 72 points of an inch.
constexpr double kPointsPerDesignPixel = 72.0 / kDesignPixelsPerInch;

// Families tried after the one a report asks for (its Windows font is
// usually missing elsewhere), glyph by glyph: Ming (serif) faces first, then
// the common CJK faces. Droid Sans Fallback comes before WenQuanYi Micro
// Hei: the Latin glyphs of the latter lose their text (not their look) when
// a PostScript print queue converts the job, those of the former do not.
const QStringList& fallbackFamilies() {
  static const QStringList families{QStringLiteral("PMingLiU"),            QStringLiteral("MingLiU"),
                                    QStringLiteral("AR PL UMing TW"),      QStringLiteral("Noto Serif CJK TC"),
                                    QStringLiteral("Noto Sans CJK TC"),    QStringLiteral("Droid Sans Fallback"),
                                    QStringLiteral("WenQuanYi Micro Hei")};
  return families;
}

Qt::Alignment horizontalFlag(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::Right:
      return Qt::AlignRight;
    case TextAlignment::Centre:
      return Qt::AlignHCenter;
    case TextAlignment::Left:
      break;
  }
  return Qt::AlignLeft;
}

}  // namespace

QFont PagePainter::fontFor(const FontSpec& wanted) {
  QFont font;
  QStringList families{wanted.family};
  families += fallbackFamilies();
  font.setFamilies(families);
  font.setPointSizeF(wanted.pixelSize * kPointsPerDesignPixel);
  font.setBold(wanted.bold);
  return font;
}

void PagePainter::paint(QPainter& painter, const LaidOutPage& page) {
  const QPaintDevice* device = painter.device();
  const double dotsPerMmX = device->logicalDpiX() / kMillimetresPerInch;
  const double dotsPerMmY = device->logicalDpiY() / kMillimetresPerInch;
  const auto toDevice = [&](const QRectF& mm) {
    return QRectF(mm.left() * dotsPerMmX, mm.top() * dotsPerMmY, mm.width() * dotsPerMmX, mm.height() * dotsPerMmY);
  };

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  for (const PlacedItem& item : page.items) {
    const QRectF rect = toDevice(item.rectMm);
    switch (item.kind) {
      case PlacedKind::Line:
      case PlacedKind::Box: {
        QPen pen(Qt::black);
        pen.setWidthF(item.lineWidthMm * dotsPerMmX);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        if (item.kind == PlacedKind::Line)
          painter.drawLine(rect.topLeft(), rect.bottomRight());
        else
          painter.drawRect(rect);
        break;
      }
      case PlacedKind::Text: {
        painter.setPen(Qt::black);
        painter.setFont(QFont(fontFor(item.font), painter.device()));
        // Kept to the width, with room above and below for tall glyphs.
        const double slack = rect.height();
        painter.setClipRect(rect.adjusted(0, -slack, 0, slack));
        painter.drawText(rect, horizontalFlag(item.alignment) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                         item.text);
        painter.setClipping(false);
        break;
      }
    }
  }
  painter.restore();
}

}  // namespace backoffice::report
