// page_list.h: a report laid out, held as data: for every page, which bands
// were placed where and every item drawn, with its text, font and rectangle
// in millimetres from the paper's top-left corner. Painting (screen, paper,
// PDF) reads only this; tests check it instead of pixels.
// Invariants: pages are numbered 1, 2, ... in order; items are listed in
// drawing order; a Line item runs from its rectangle's top-left to its
// bottom-right corner and has width 0 (vertical) or height 0 (horizontal).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QRectF>
#include <QString>

#include "backoffice/report/band.h"
#include "backoffice/report/band_items.h"
#include "backoffice/report/page_setup.h"

namespace backoffice::report {

enum class PlacedKind { Text, Line, Box };

struct PlacedItem {
  PlacedKind kind = PlacedKind::Text;
  std::string band;  // name of the band it belongs to
  std::string name;  // name of the item in that band
  QRectF rectMm;
  // Text only:
  QString text;
  TextAlignment alignment = TextAlignment::Left;
  FontSpec font;
  // Line and Box only:
  double lineWidthMm = 0;
};

struct PlacedBand {
  std::string name;
  BandKind kind = BandKind::Detail;
  double topMm = 0;  // from the paper's top edge
  double heightMm = 0;
};

struct LaidOutPage {
  int pageNumber = 1;
  std::vector<PlacedBand> bands;
  std::vector<PlacedItem> items;

  // The items of one name, in drawing order (a detail band's item once per row).
  std::vector<const PlacedItem*> itemsNamed(std::string_view name) const {
    std::vector<const PlacedItem*> out;
    for (const PlacedItem& item : items)
      if (item.name == name) out.push_back(&item);
    return out;
  }
  // The first item of that name, or null.
  const PlacedItem* item(std::string_view name) const {
    for (const PlacedItem& item : items)
      if (item.name == name) return &item;
    return nullptr;
  }
  // Names of the bands placed, top to bottom.
  std::vector<std::string> bandNames() const {
    std::vector<std::string> out;
    for (const PlacedBand& band : bands) out.push_back(band.name);
    return out;
  }
};

struct PageList {
  std::string reportName;
  PageSetup page;
  std::vector<LaidOutPage> pages;
};

}  // namespace backoffice::report
