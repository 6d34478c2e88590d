// order_sheet_test.cpp: the order sheet TSAL_MASTA on orders made with the
// engine: the values it gathers (result rows, listed lines, totals) and the
// page list it lays out (bands, positions in millimetres, texts) for the
// sheet's examples: a breakfast shop with box, the same order for another
// shop, groceries only, paid on delivery, no lines, an order not stored,
// a shop name whose sixth byte starts a Chinese character, and a sheet
// whose lines run onto a second page.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backoffice/data/database.h"
#include "backoffice/sales/report/order_sheet_fixture.h"
#include "backoffice/sales/report/order_sheet_texts.h"
#include "backoffice/sales/report/tsal_masta.h"

namespace backoffice::sales {
namespace {

using data::Currency;
using report::LaidOutPage;
using report::PageList;
using report::PlacedItem;
using report::PlacedKind;
using salestest::OrderSheetDataDir;
using salestest::SampleLine;
using Texts = std::vector<std::pair<std::string, QString>>;

// Subtracted from an item's page left edge to measure it from its band's left corner; the layout
// test also checks that the page's left and right margins equal this value.
constexpr double kLeftMarginMm = 4.0;
// The page's top margin; the first band of a page starts here, as in the expected pageHeader top
// of 9.91.
constexpr double kTopMarginMm = 9.91;

// Order amounts in the tests are whole numbers, so every expected Currency is built from an
// integer.
Currency amount(int value) { return Currency::fromInteger(value); }

// (item name, text) of every text a band drew on the page, in order.
Texts bandTexts(const LaidOutPage& page, std::string_view band) {
  // Only text items of the named band are kept, in the page's item order, so comparing with a
  // Texts list also checks the order in which the items were drawn.
  Texts out;
  for (const PlacedItem& item : page.items)
    if (item.band == band && item.kind == PlacedKind::Text) out.emplace_back(item.name, item.text);
  return out;
}

// True if the band placed any item of that name, of any kind; this is how the tests see whether a
// rule was drawn.
bool drew(const LaidOutPage& page, std::string_view band, std::string_view item) {
  for (const PlacedItem& placed : page.items)
    if (placed.band == band && placed.name == item) return true;
  return false;
}

// Labels alternate with their empty values; this is the header an order that is not stored must
// produce.
const Texts kEmptyPageHeader{{"title", "估  價  單"},   {"orderNumberLabel", "單號："}, {"orderNumber", ""},
                             {"saleDateLabel", "銷售日期："}, {"saleDate", ""},           {"customerNameLabel", "店名："},
                             {"customerName", ""},          {"phoneLabel", "電話："},     {"phone", ""},
                             {"addressLabel", "地址："},     {"address", ""}};

// Fills the value slots at indexes 2, 4, 6, 8 and 10 (order number, sale date, shop, phone and
// address); phone and address are the fixture's fixed values.
Texts pageHeaderTexts(const QString& orderNumber, const QString& date, const QString& shop) {
  Texts texts = kEmptyPageHeader;
  texts[2].second = orderNumber;
  texts[4].second = date;
  texts[6].second = shop;
  texts[8].second = QStringLiteral("0227001234");
  texts[10].second = QStringLiteral("台北市大安區復興南路一段1號");
  return texts;
}

const Texts kListedHeader{{"codeTitle", "編號"},     {"nameTitle", "產品名稱"}, {"quantityTitle", "數量"},
                          {"priceTitle", "單價"},    {"amountTitle", "合計"}};

// Each test starts from a new directory holding three customers, and two orders of the sample
// lines with 300 unpaid: one for the breakfast shop 00001 and one for 00002, which is not a
// breakfast shop. Customer 00003 has no order until a test adds one.
class OrderSheet : public ::testing::Test {
 protected:
  OrderSheet() {
    dir.addCustomer("00001", QStringLiteral("早安美而美"), true);
    dir.addCustomer("00002", QStringLiteral("喜憨兒烘焙坊"), false);
    dir.addCustomer("00003", QStringLiteral("A王小明"), false);
    dir.addOrder("20240105001", "00001", true, 300, OrderSheetDataDir::sampleLines());
    dir.addOrder("20240105002", "00002", false, 300, OrderSheetDataDir::sampleLines());
  }

  // Gathers and lays out `orderNumber` with a form made for this one print.
  void print(const QString& orderNumber) {
    // A new read-only database is opened for each print, so orders that a test adds after
    // construction are read too.
    data::Database database(dir.path());
    database.engine().settings().readOnly = true;
    // LoadOrder() runs before gathered() and layOut() are read. Both results are copied into
    // members, so they outlive the form and the database.
    TSAL_MASTA form(database);
    form.LoadOrder(orderNumber);
    gathered = form.gathered();
    pages = form.layOut();
  }

  // EXPECT rather than ASSERT lets the caller go on checking; at() throws if the layout produced
  // no page at all.
  const LaidOutPage& onlyPage() {
    EXPECT_EQ(pages.pages.size(), 1u);
    return pages.pages.at(0);
  }

  OrderSheetDataDir dir;
  OrderSheetData gathered;
  PageList pages;
};

// A breakfast shop gets two result rows: the box for hamburgers and toasts, then the listed block
// with only the salad dressing.
TEST_F(OrderSheet, ABreakfastShopGetsTheBoxAndOnlyTheGroceriesListed) {
  print("20240105001");
  ASSERT_TRUE(gathered.orderFound);
  ASSERT_EQ(gathered.resultRows.size(), 2u);
  const OrderSheetResultRow& box = gathered.resultRows[0];
  EXPECT_EQ(box.block, OrderSheetBlock::BreakfastBox);
  EXPECT_EQ(box.hamburgers, 10);
  EXPECT_EQ(box.toasts, 20);
  EXPECT_EQ(box.unpaid, amount(300));
  // 10 × 25 + 20 × 30 + 300 unpaid = 1150; the grocery line's 90 goes to the listed block instead.
  EXPECT_EQ(box.boxReceivable, amount(1150));
  EXPECT_EQ((std::vector<int>{box.toastThick, box.toastCrustCut, box.toastPlain, box.toastWholeWheat}),
            (std::vector<int>{5, 3, 12, 0}));
  const OrderSheetResultRow& listed = gathered.resultRows[1];
  EXPECT_EQ(listed.block, OrderSheetBlock::ListedGoods);
  EXPECT_EQ(listed.listedTotal, amount(90));
  EXPECT_EQ(listed.boxReceivable, amount(1150));
  ASSERT_EQ(gathered.listedLines.size(), 1u);
  EXPECT_EQ(gathered.listedLines[0].productCode, "0501");
  EXPECT_EQ(gathered.listedLines[0].productName, "沙拉醬");
  EXPECT_EQ(gathered.listedLines[0].amount, amount(90));
  // Box receivable + listed total = unpaid + every line = the order's receivable.
  EXPECT_EQ(gathered.boxReceivable + gathered.listedTotal, amount(1240));

  const LaidOutPage& page = onlyPage();
  std::vector<std::pair<std::string, double>> bands;
  // Records each band's name and top edge in placement order.
  for (const auto& band : page.bands) bands.emplace_back(band.name, band.topMm);
  // The differences between these tops give the step after each band: 28.8 mm for the page header,
  // 43.4 for the box, 8.2 for the titles, 5.3 for a line and 5.6 for the footer.
  const std::vector<std::pair<std::string, double>> expectedBands{
      {"pageHeader", 9.91},         {"breakfastBox", 38.71}, {"listedGoodsHeader", 82.11},
      {"listedGoods", 90.31},       {"listedGoodsFooter", 95.61}, {"summary", 101.21}};
  ASSERT_EQ(bands.size(), expectedBands.size());
  // Compares the tops to 1e-9, so any change in a band height or a margin shows up here.
  for (std::size_t i = 0; i < bands.size(); ++i) {
    EXPECT_EQ(bands[i].first, expectedBands[i].first);
    EXPECT_NEAR(bands[i].second, expectedBands[i].second, 1e-9) << bands[i].first;
  }
  EXPECT_EQ(bandTexts(page, "pageHeader"),
            pageHeaderTexts("20240105001", "2024/01/05", QStringLiteral("早安美而美")));
  // The toast processing text puts a blank after every count, the last one included.
  EXPECT_EQ(bandTexts(page, "breakfastBox"), (Texts{{"hamburgerTitle", "漢  堡"},
                                                    {"toastTitle", "土  司"},
                                                    {"unpaidTitle", "未  收"},
                                                    {"hamburgers", "10"},
                                                    {"toasts", "20"},
                                                    {"unpaid", "300"},
                                                    {"receivableTitle", "應  收"},
                                                    {"receivable", "1,150"},
                                                    {"toastProcessing", "5 厚片 3 切邊 12 普通 "}}));
  EXPECT_FALSE(drew(page, "listedGoodsHeader", "topRule"));  // a breakfast shop's block has no top rule
  EXPECT_EQ(bandTexts(page, "listedGoodsHeader"), kListedHeader);
  EXPECT_EQ(bandTexts(page, "listedGoods"), (Texts{{"productCode", "0501"},
                                                   {"productName", "沙拉醬"},
                                                   {"quantity", "2"},
                                                   {"price", "45"},
                                                   {"amount", "90"}}));
  EXPECT_EQ(bandTexts(page, "listedGoodsFooter"), (Texts{{"groceriesLabel", "雜貨："}, {"listedTotal", "90"}}));
  // The summary label joins 總計： with the shop name, and the grand total is written with a
  // thousands comma.
  EXPECT_EQ(bandTexts(page, "summary"), (Texts{{"summaryLabel", "總計：早安美而美"}, {"grandTotal", "1,240"}}));
}

TEST_F(OrderSheet, ItemsStandWhereTheFormHasThem) {
  print("20240105001");
  const LaidOutPage& page = onlyPage();
  // From the band's top-left corner: left, top, width (0: a label running
  // to the band's right edge, 87 mm from the band's left), alignment, size.
  const struct {
    const char* band;
    const char* item;
    double left, top, width;
    report::TextAlignment alignment;
    int pixelSize;
    bool bold;
  } texts[] = {
      {"pageHeader", "title", 0, 2.1, 87.0, report::TextAlignment::Centre, 19, true},
      {"pageHeader", "orderNumberLabel", 0.5, 14.8, 86.5, report::TextAlignment::Left, 13, true},
      {"pageHeader", "orderNumber", 12.2, 14.8, 23.0, report::TextAlignment::Left, 13, false},
      {"pageHeader", "saleDateLabel", 45.5, 14.8, 41.5, report::TextAlignment::Left, 13, true},
      {"pageHeader", "saleDate", 63.8, 14.8, 21.2, report::TextAlignment::Left, 13, false},
      {"pageHeader", "customerName", 12.2, 19.6, 32.8, report::TextAlignment::Left, 13, false},
      {"pageHeader", "phoneLabel", 45.5, 19.6, 41.5, report::TextAlignment::Left, 13, true},
      {"pageHeader", "phone", 57.1, 19.6, 27.5, report::TextAlignment::Left, 13, false},
      {"pageHeader", "address", 12.4, 24.1, 72.5, report::TextAlignment::Left, 13, false},
      {"breakfastBox", "hamburgerTitle", 5.0, 3.2, 82.0, report::TextAlignment::Left, 24, false},
      {"breakfastBox", "toastTitle", 29.4, 3.2, 57.6, report::TextAlignment::Left, 24, false},
      {"breakfastBox", "unpaidTitle", 65.4, 3.2, 21.6, report::TextAlignment::Left, 24, false},
      {"breakfastBox", "hamburgers", 4.2, 13.5, 16.9, report::TextAlignment::Right, 24, false},
      {"breakfastBox", "toasts", 28.6, 13.5, 16.7, report::TextAlignment::Right, 24, false},
      {"breakfastBox", "unpaid", 54.5, 13.5, 27.5, report::TextAlignment::Right, 24, false},
      {"breakfastBox", "receivableTitle", 5.0, 24.6, 82.0, report::TextAlignment::Left, 24, false},
      {"breakfastBox", "receivable", 53.4, 24.6, 28.6, report::TextAlignment::Right, 24, false},
      {"breakfastBox", "toastProcessing", 1.9, 35.2, 85.1, report::TextAlignment::Left, 24, false},
      {"listedGoodsHeader", "codeTitle", 0.8, 2.1, 86.2, report::TextAlignment::Left, 13, true},
      {"listedGoodsHeader", "nameTitle", 11.1, 2.1, 75.9, report::TextAlignment::Left, 13, true},
      {"listedGoodsHeader", "quantityTitle", 41.5, 2.1, 45.5, report::TextAlignment::Left, 13, true},
      {"listedGoodsHeader", "priceTitle", 55.8, 2.1, 31.2, report::TextAlignment::Left, 13, true},
      {"listedGoodsHeader", "amountTitle", 76.5, 2.1, 10.5, report::TextAlignment::Left, 13, true},
      {"listedGoods", "productCode", 1.1, 0.5, 8.5, report::TextAlignment::Left, 13, false},
      {"listedGoods", "productName", 11.4, 0.5, 22.2, report::TextAlignment::Left, 13, false},
      {"listedGoods", "quantity", 35.2, 0.5, 14.8, report::TextAlignment::Right, 13, false},
      {"listedGoods", "price", 51.1, 0.5, 12.7, report::TextAlignment::Right, 13, false},
      {"listedGoods", "amount", 65.6, 0.5, 18.8, report::TextAlignment::Right, 13, false},
      {"listedGoodsFooter", "groceriesLabel", 0.8, 1.6, 86.2, report::TextAlignment::Left, 13, true},
      {"listedGoodsFooter", "listedTotal", 66.1, 1.6, 18.3, report::TextAlignment::Right, 13, false},
      {"summary", "summaryLabel", 0.8, 1.6, 86.2, report::TextAlignment::Left, 19, true},
      {"summary", "grandTotal", 66.1, 1.6, 18.3, report::TextAlignment::Right, 19, false},
  };
  // When a band is missing, this records a failure and returns 0, so the position checks fail
  // without dereferencing anything.
  const auto bandTop = [&](std::string_view band) {
    for (const auto& placed : page.bands)
      if (placed.name == band) return placed.topMm;
    ADD_FAILURE() << band << " not placed";
    return 0.0;
  };
  // Returns the first item with that band and name, or null when there is none.
  const auto find = [&](std::string_view band, std::string_view item) -> const PlacedItem* {
    for (const PlacedItem& placed : page.items)
      if (placed.band == band && placed.name == item) return &placed;
    return nullptr;
  };
  // Lefts are measured from the left margin and tops from the band's own top; every text must also
  // use the base font family.
  for (const auto& t : texts) {
    SCOPED_TRACE(std::string(t.band) + "/" + t.item);
    const PlacedItem* item = find(t.band, t.item);
    ASSERT_NE(item, nullptr);
    EXPECT_NEAR(item->rectMm.left() - kLeftMarginMm, t.left, 1e-9);
    EXPECT_NEAR(item->rectMm.top() - bandTop(t.band), t.top, 1e-9);
    EXPECT_NEAR(item->rectMm.width(), t.width, 1e-9);
    EXPECT_EQ(item->alignment, t.alignment);
    EXPECT_EQ(item->font.pixelSize, t.pixelSize);
    EXPECT_EQ(item->font.bold, t.bold);
    EXPECT_EQ(item->font.family, "新細明體");
  }
  // Rules and the box frame: left, top, width, height from the band's corner.
  const struct {
    const char* band;
    const char* item;
    double left, top, width, height;
  } shapes[] = {
      {"breakfastBox", "boxFrame", 0.8, 0.5, 84.7, 33.1},
      {"breakfastBox", "titleRule", 0.8, 11.9, 84.7, 0},
      {"breakfastBox", "valueRule", 0.8, 21.7, 84.7, 0},
      {"breakfastBox", "hamburgerColumnRule", 24.9, 0.5, 0, 33.1},  // the whole box
      {"breakfastBox", "toastColumnRule", 48.4, 0.5, 0, 21.2},      // down to the second rule
      {"listedGoodsHeader", "codeTitleUnderline", 0.8, 7.1, 2 * 13 * 25.4 / 96, 0},
      {"listedGoodsHeader", "nameTitleUnderline", 11.1, 7.1, 4 * 13 * 25.4 / 96, 0},
      {"listedGoodsFooter", "footerRule", 0, 1.1, 87.0, 0},
  };
  // Underline widths are the title's character count times the 13-pixel size, converted at 96
  // pixels per inch: 2 × 13 × 25.4 / 96 ≈ 6.88 mm for 編號 and 4 × 13 × 25.4 / 96 ≈ 13.76 mm for
  // 產品名稱. Rules have a height or width of 0.
  for (const auto& s : shapes) {
    SCOPED_TRACE(std::string(s.band) + "/" + s.item);
    const PlacedItem* item = find(s.band, s.item);
    ASSERT_NE(item, nullptr);
    EXPECT_NEAR(item->rectMm.left() - kLeftMarginMm, s.left, 1e-9);
    EXPECT_NEAR(item->rectMm.top() - bandTop(s.band), s.top, 1e-9);
    EXPECT_NEAR(item->rectMm.width(), s.width, 1e-9);
    EXPECT_NEAR(item->rectMm.height(), s.height, 1e-9);
  }
  // The 95 mm paper less the two 4 mm side margins leaves the 87 mm that full-width items span.
  EXPECT_EQ(pages.page.paperMm, QSizeF(95.0, 139.7));
  EXPECT_DOUBLE_EQ(pages.page.margins.topMm, kTopMarginMm);
  EXPECT_DOUBLE_EQ(pages.page.margins.bottomMm, 9.91);
  EXPECT_DOUBLE_EQ(pages.page.margins.leftMm, kLeftMarginMm);
  EXPECT_DOUBLE_EQ(pages.page.margins.rightMm, 4.0);
}

// Without the breakfast flag there is no box: all three lines are listed (250 + 600 + 90 = 940),
// the box receivable keeps only the 300 unpaid, and 940 + 300 gives the same 1,240.
TEST_F(OrderSheet, AShopThatIsNoBreakfastShopGetsEveryLineListed) {
  print("20240105002");
  ASSERT_EQ(gathered.resultRows.size(), 1u);
  EXPECT_EQ(gathered.resultRows[0].block, OrderSheetBlock::ListedGoods);
  EXPECT_EQ(gathered.boxReceivable, amount(300));  // the unpaid balance only
  EXPECT_EQ(gathered.listedTotal, amount(940));
  // The three Chinese characters take two Big5 bytes each, so six bytes hold the whole name.
  EXPECT_EQ(gathered.customerNameFirstSixBytes, "喜憨兒");

  const LaidOutPage& page = onlyPage();
  EXPECT_EQ(page.bandNames(), (std::vector<std::string>{"pageHeader", "listedGoodsHeader", "listedGoods",
                                                        "listedGoods", "listedGoods", "listedGoodsFooter", "summary"}));
  // Unlike on a breakfast shop's sheet, this block opens with a top rule.
  EXPECT_TRUE(drew(page, "listedGoodsHeader", "topRule"));
  std::vector<QString> names, amounts;
  // itemsNamed() yields the items in page order, so the lists follow the line sequence.
  for (const PlacedItem* item : page.itemsNamed("productName")) names.push_back(item->text);
  for (const PlacedItem* item : page.itemsNamed("amount")) amounts.push_back(item->text);
  EXPECT_EQ(names, (std::vector<QString>{"牛肉漢堡", "白土司", "沙拉醬"}));
  EXPECT_EQ(amounts, (std::vector<QString>{"250", "600", "90"}));
  // The label stays 雜貨 although bread is listed.
  EXPECT_EQ(bandTexts(page, "listedGoodsFooter"), (Texts{{"groceriesLabel", "雜貨："}, {"listedTotal", "940"}}));
  // With a balance from before, the label adds the unpaid amount in parentheses after the six-byte
  // name.
  EXPECT_EQ(bandTexts(page, "summary"),
            (Texts{{"summaryLabel", "總計：喜憨兒(未收:300)"}, {"grandTotal", "1,240"}}));
}

// All three orders belong to the breakfast shop and carry nothing unpaid.
TEST_F(OrderSheet, SmallerOrdersPrintOnlyTheBlocksTheyHave) {
  dir.addOrder("20240105003", "00001", true, 0, {{"0501", "5", 45, 2}});
  // Paid on delivery: 4 × 25 = 100, and the label begins with 現收 instead of 總計.
  dir.addOrder("20240105004", "00001", true, 0, {{"0101", "1", 25, 4}}, "1");
  dir.addOrder("20240105005", "00001", true, 0, {});
  const struct {
    const char* orderNumber;
    std::vector<std::string> bands;
    Texts summary;
  } cases[] = {
      // Groceries only and nothing unpaid: no box, the block without its top rule.
      {"20240105003",
       {"pageHeader", "listedGoodsHeader", "listedGoods", "listedGoodsFooter", "summary"},
       {{"summaryLabel", "總計：早安美而美"}, {"grandTotal", "90"}}},
      // Paid on delivery.
      {"20240105004", {"pageHeader", "breakfastBox", "summary"}, {{"summaryLabel", "現收：早安美而美"}, {"grandTotal", "100"}}},
      // No lines and nothing unpaid: the header and the summary with 0.
      {"20240105005", {"pageHeader", "summary"}, {{"summaryLabel", "總計：早安美而美"}, {"grandTotal", "0"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orderNumber);
    print(c.orderNumber);
    EXPECT_TRUE(gathered.orderFound);
    const LaidOutPage& page = onlyPage();
    EXPECT_EQ(page.bandNames(), c.bands);
    // None of these sheets draws the top rule, including the groceries-only sheet that has no box
    // above its block.
    EXPECT_FALSE(drew(page, "listedGoodsHeader", "topRule"));
    EXPECT_EQ(bandTexts(page, "summary"), c.summary);
    // Each case must print its own order number in the header.
    EXPECT_EQ(page.item("orderNumber")->text, QString::fromLatin1(c.orderNumber));
  }
}

// Each number that does not match a stored order gives no result rows and no lines, the header's
// labels with empty values, and a summary of 總計： with 0.
TEST_F(OrderSheet, AnOrderThatIsNotStoredGivesTheEmptySheet) {
  const QString cases[] = {
      "20240105999",
      "2024010500",    // the beginning of a stored number is no number
      "202401050011",  // longer than any number
      "",
      QStringLiteral("2024010500€"),  // no Big5 form
  };
  for (const QString& orderNumber : cases) {
    SCOPED_TRACE(orderNumber.toStdString());
    print(orderNumber);
    EXPECT_FALSE(gathered.orderFound);
    EXPECT_TRUE(gathered.resultRows.empty());
    EXPECT_TRUE(gathered.listedLines.empty());
    const LaidOutPage& page = onlyPage();
    EXPECT_EQ(page.bandNames(), (std::vector<std::string>{"pageHeader", "summary"}));
    EXPECT_EQ(bandTexts(page, "pageHeader"), kEmptyPageHeader);
    EXPECT_EQ(bandTexts(page, "summary"), (Texts{{"summaryLabel", "總計："}, {"grandTotal", "0"}}));
  }
  // Only the trailing blank differs from a stored number, and the order is found.
  print("20240105001 ");  // typed with a trailing blank: the stored number
  EXPECT_TRUE(gathered.orderFound);
}

TEST_F(OrderSheet, TheSummaryCutsTheNameBetweenCharacters) {
  // "A王小明": bytes 1 "A", 2-3 王, 4-5 小, 6-7 明: the sixth byte starts 明.
  dir.addOrder("20240105006", "00003", false, 300, {{"0501", "5", 45, 2}});
  // The order is for customer 00003, who has 300 unpaid, so the label takes the unpaid form.
  print("20240105006");
  EXPECT_EQ(gathered.customerNameFirstSixBytes, "A王小");
  EXPECT_EQ(onlyPage().item("summaryLabel")->text, "總計：A王小(未收:300)");

  // Cuts to at most six bytes without splitting a character. When the sixth byte is a lead byte,
  // the cut falls before it and gives five bytes. Shorter input is kept whole, and a lone lead
  // byte at the end is kept.
  const struct {
    std::string bytes;
    std::string expected;
  } cuts[] = {
      {datatest::big5("早安美而美"), datatest::big5("早安美")},
      {datatest::big5("A王小明"), datatest::big5("A王小")},
      {datatest::big5("AB王小明"), datatest::big5("AB王小")},
      {"ABCDEFGH", "ABCDEF"},
      {"AB", "AB"},
      {std::string("ABCDE") + '\xA4', std::string("ABCDE") + '\xA4'},  // a lone lead byte at the end
  };
  // Each case is cut at six bytes.
  for (const auto& c : cuts) EXPECT_EQ(leadingBytesOnCharacterBoundary(c.bytes, 6), c.expected);
}

// The order itself is found, but neither customer 09999 nor product 0999 is stored. The shop name
// is then blank, the summary label keeps only 總計：, and the product's code stands in its name
// column.
TEST_F(OrderSheet, MissingCustomersAndProductsPrintBlankAndByCode) {
  dir.addOrder("20240105007", "09999", false, 0, {{"0999", "5", 10, 1}});
  print("20240105007");
  EXPECT_TRUE(gathered.orderFound);
  EXPECT_FALSE(gathered.customerFound);
  const LaidOutPage& page = onlyPage();
  EXPECT_EQ(page.item("customerName")->text, "");
  EXPECT_EQ(page.item("productName")->text, "0999");
  EXPECT_EQ(page.item("summaryLabel")->text, "總計：");
}

// By the band steps of the first test, 28.8 + 8.2 + 15 × 5.3 = 116.5 mm of the 139.7 − 2 × 9.91 =
// 119.88 mm between the margins; a sixteenth line would need 121.8 mm.
TEST_F(OrderSheet, LinesThatDoNotFitGoOnAPageOfTheirOwnUnderTheHeaderAgain) {
  // Fifteen 5.3-mm lines fit under the header and the block's titles; the
  // footer and the summary follow the last five lines on page 2.
  std::vector<SampleLine> lines(20, SampleLine{"0501", "5", 45, 1});
  dir.addOrder("20240105008", "00002", false, 0, lines);
  print("20240105008");
  ASSERT_EQ(pages.pages.size(), 2u);
  // Page 1 ends after the fifteenth line, with no footer or summary.
  std::vector<std::string> first(1, "pageHeader");
  first.push_back("listedGoodsHeader");
  first.insert(first.end(), 15, "listedGoods");
  // Page 2 repeats the page header but not the block's titles.
  std::vector<std::string> second(1, "pageHeader");
  second.insert(second.end(), 5, "listedGoods");
  second.insert(second.end(), {"listedGoodsFooter", "summary"});
  EXPECT_EQ(pages.pages[0].bandNames(), first);
  EXPECT_EQ(pages.pages[1].bandNames(), second);
  EXPECT_EQ(pages.pages[1].item("orderNumber")->text, "20240105008");
  // 20 × 45 = 900 with nothing unpaid, printed without a comma because it is under a thousand.
  EXPECT_EQ(pages.pages[1].item("grandTotal")->text, "900");
}

}  // namespace
}  // namespace backoffice::sales
