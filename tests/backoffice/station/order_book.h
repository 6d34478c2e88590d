// order_book.h: the stored orders of a data directory read back straight
// from the files (a plain engine handle, record order, live records only),
// and the agreements a save through the order rules must leave behind:
// every order has exactly one delivery summary (GLO_MAST) that matches its
// lines, every line carries its header's date, customer and driver, no line
// or summary is left without its header, amounts add up, and the day's
// counter is not below the highest sequence used that day. The tests of
// demo-data, of stations saving at the same time and of stations killed in
// a save share it. Codes and numbers are ASCII, so nothing is decoded.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/table.h"

namespace stationtest {

struct StoredHeader {
  std::uint32_t record = 0;
  std::string number, date, customer, driver, carriedFrom, paid;
  long long carried = 0, amount = 0, receivable = 0;  // E_YET_SUM, E_TOT_SUM, E_MST_SUM
};

struct StoredLine {
  std::string number, date, customer, driver, sequence, product, kind;
  long long price = 0, quantity = 0, amount = 0;
  std::array<long long, 4> cuts{};  // S_S1..S_S4
};

struct StoredSummary {
  std::string number, date, customer, paid;
  long long hamburgers = 0, toasts = 0, milk = 0, soyMilk = 0;
  long long carried = 0, breakfast = 0, other = 0, total = 0;
  std::array<long long, 4> cuts{};
};

struct OrderBook {
  std::vector<StoredHeader> headers;  // record order
  std::vector<StoredLine> lines;      // record order
  std::vector<StoredSummary> summaries;
  std::map<std::string, long long> stock;     // P_NO -> P_AMOUNT
  std::vector<std::string> productCodes;      // PRD_MAST record order
  std::map<std::string, long long> counters;  // day -> SEQ_NO of counter SE1
  std::vector<std::string> problems;          // a table that could not be read
};

namespace detail {

inline std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

template <typename Row>
void readTable(engine::Engine& e, const std::string& path, OrderBook& book, std::vector<Row>& rows,
               void (*read)(engine::Table&, Row&)) {
  engine::Table* t = e.open(path);
  if (t == nullptr) {
    book.problems.push_back("cannot open " + path + ": " + e.lastErrorMessage());
    return;
  }
  for (std::uint32_t r = 1; r <= t->recordCount(); ++r) {
    if (!t->go(r).ok()) {
      book.problems.push_back("cannot read record " + std::to_string(r) + " of " + path);
      continue;
    }
    if (t->deleted()) continue;
    Row row;
    read(*t, row);
    rows.push_back(std::move(row));
  }
}

inline std::string text(engine::Table& t, const char* field) { return trimmed(t.field(field)->str()); }
inline long long number(engine::Table& t, const char* field) { return t.field(field)->asLong(); }

}  // namespace detail

// Everything the checks look at, read from the tables in `dir`.
inline OrderBook readOrderBook(const std::string& dir) {
  using detail::number;
  using detail::text;
  OrderBook book;
  engine::Engine e;
  detail::readTable<StoredHeader>(e, dir + "/SAH_MAST", book, book.headers, [](engine::Table& t, StoredHeader& h) {
    h.record = t.recordNumber();
    h.number = text(t, "SAL_NO");
    h.date = text(t, "S_DATE");
    h.customer = text(t, "V_NO");
    h.driver = text(t, "D_NO");
    h.carriedFrom = text(t, "Y_SAL_NO");
    h.paid = text(t, "ACC_OK");
    h.carried = number(t, "E_YET_SUM");
    h.amount = number(t, "E_TOT_SUM");
    h.receivable = number(t, "E_MST_SUM");
  });
  detail::readTable<StoredLine>(e, dir + "/SAL_MAST", book, book.lines, [](engine::Table& t, StoredLine& l) {
    l.number = text(t, "SAL_NO");
    l.date = text(t, "S_DATE");
    l.customer = text(t, "V_NO");
    l.driver = text(t, "D_NO");
    l.sequence = text(t, "SEQ_NO");
    l.product = text(t, "P_NO");
    l.kind = text(t, "P_SORT");
    l.price = number(t, "S_PRICE");
    l.quantity = number(t, "S_AMOUNT");
    l.amount = number(t, "S_SUM");
    l.cuts = {number(t, "S_S1"), number(t, "S_S2"), number(t, "S_S3"), number(t, "S_S4")};
  });
  detail::readTable<StoredSummary>(e, dir + "/GLO_MAST", book, book.summaries, [](engine::Table& t, StoredSummary& s) {
    s.number = text(t, "SAL_NO");
    s.date = text(t, "S_DATE");
    s.customer = text(t, "V_NO");
    s.paid = text(t, "ACC_OK");
    s.hamburgers = number(t, "H");
    s.toasts = number(t, "T");
    s.milk = number(t, "M");
    s.soyMilk = number(t, "K");
    s.carried = number(t, "AD");
    s.breakfast = number(t, "B");
    s.other = number(t, "G");
    s.total = number(t, "TOT");
    s.cuts = {number(t, "S1"), number(t, "S2"), number(t, "S3"), number(t, "S4")};
  });
  struct Pair {
    std::string key;
    long long value = 0;
  };
  std::vector<Pair> products, counters;
  detail::readTable<Pair>(e, dir + "/PRD_MAST", book, products, [](engine::Table& t, Pair& p) {
    p.key = text(t, "P_NO");
    p.value = number(t, "P_AMOUNT");
  });
  for (const Pair& p : products) {
    book.stock[p.key] = p.value;
    book.productCodes.push_back(p.key);
  }
  detail::readTable<Pair>(e, dir + "/AUT_MAST", book, counters, [](engine::Table& t, Pair& p) {
    p.key = text(t, "AUT_NO") == "SE1" ? text(t, "AUT_DAY") : std::string();
    p.value = number(t, "SEQ_NO");
  });
  for (const Pair& c : counters)
    if (!c.key.empty()) book.counters[c.key] = std::max(book.counters[c.key], c.value);
  (void)e.closeAll();
  return book;
}

// Every disagreement between the stored orders, their lines, their
// summaries and the day counters; empty when the tables agree.
inline std::vector<std::string> orderProblems(const OrderBook& book) {
  std::vector<std::string> problems = book.problems;
  const auto problem = [&](const std::string& number, const std::string& what) {
    problems.push_back(number + ": " + what);
  };
  std::map<std::string, const StoredHeader*> headers;
  std::map<std::string, int> highestSequence;  // day -> highest order sequence stored
  for (const StoredHeader& h : book.headers) {
    if (!headers.emplace(h.number, &h).second) problem(h.number, "stored twice");
    if (h.number.size() != 11 || h.number.compare(0, 8, h.date) != 0) {
      problem(h.number, "number does not start with its date " + h.date);
      continue;
    }
    const int sequence = std::atoi(h.number.c_str() + 8);
    if (sequence < 1 || sequence > 999) problem(h.number, "sequence out of 001..999");
    highestSequence[h.date] = std::max(highestSequence[h.date], sequence);
  }
  std::map<std::string, std::vector<const StoredLine*>> lines;
  for (const StoredLine& l : book.lines) {
    if (!headers.count(l.number)) {
      problem(l.number, "line " + l.sequence + " without its header");
      continue;
    }
    lines[l.number].push_back(&l);
  }
  std::map<std::string, std::vector<const StoredSummary*>> summaries;
  for (const StoredSummary& s : book.summaries) {
    if (!headers.count(s.number)) problem(s.number, "delivery summary without its header");
    summaries[s.number].push_back(&s);
  }
  for (const auto& [number, h] : headers) {
    StoredSummary expected;
    expected.carried = h->carried;
    expected.breakfast = h->carried;
    long long amount = 0;
    std::set<std::string> sequences;
    for (const StoredLine* l : lines[number]) {
      if (!sequences.insert(l->sequence).second) problem(number, "line " + l->sequence + " stored twice");
      if (l->date != h->date || l->customer != h->customer || l->driver != h->driver)
        problem(number, "line " + l->sequence + " carries " + l->date + "/" + l->customer + "/" + l->driver +
                            " instead of the header's " + h->date + "/" + h->customer + "/" + h->driver);
      if (l->amount != l->price * l->quantity) problem(number, "line " + l->sequence + " amount is not price x quantity");
      amount += l->amount;
      if (l->kind == "1") {
        expected.hamburgers += l->quantity;
        expected.breakfast += l->amount;
      } else if (l->kind == "2") {
        expected.toasts += l->quantity;
        expected.breakfast += l->amount;
        for (std::size_t i = 0; i < 4; ++i) expected.cuts[i] += l->cuts[i];
      } else {
        if (l->kind == "3") expected.milk += l->quantity;
        if (l->kind == "4") expected.soyMilk += l->quantity;
        expected.other += l->amount;
      }
    }
    expected.total = expected.breakfast + expected.other;
    if (h->amount != amount) problem(number, "E_TOT_SUM " + std::to_string(h->amount) + " but lines " + std::to_string(amount));
    if (h->receivable != h->carried + h->amount) problem(number, "E_MST_SUM is not E_YET_SUM + E_TOT_SUM");
    const auto& found = summaries[number];
    if (found.size() != 1) {
      problem(number, std::to_string(found.size()) + " delivery summaries");
      continue;
    }
    const StoredSummary& s = *found.front();
    const std::vector<std::pair<const char*, std::pair<long long, long long>>> counts{
        {"H", {s.hamburgers, expected.hamburgers}}, {"T", {s.toasts, expected.toasts}},
        {"M", {s.milk, expected.milk}},             {"K", {s.soyMilk, expected.soyMilk}},
        {"AD", {s.carried, expected.carried}},      {"B", {s.breakfast, expected.breakfast}},
        {"G", {s.other, expected.other}},           {"TOT", {s.total, expected.total}},
        {"TOT=E_MST_SUM", {s.total, h->receivable}}, {"S1", {s.cuts[0], expected.cuts[0]}},
        {"S2", {s.cuts[1], expected.cuts[1]}},      {"S3", {s.cuts[2], expected.cuts[2]}},
        {"S4", {s.cuts[3], expected.cuts[3]}}};
    for (const auto& [field, values] : counts)
      if (values.first != values.second)
        problem(number, std::string("summary ") + field + " " + std::to_string(values.first) + ", expected " +
                            std::to_string(values.second));
    if (s.date != h->date || s.customer != h->customer || s.paid != h->paid)
      problem(number, "summary date, customer or ACC_OK differs from the header's");
  }
  for (const auto& [day, sequence] : highestSequence) {
    const auto counter = book.counters.find(day);
    if (counter == book.counters.end() || counter->second < sequence)
      problems.push_back("counter SE1 of " + day + " is below its highest order " + std::to_string(sequence));
  }
  return problems;
}

// Where orders were saved one after another (one station), each carries
// the receivable of its customer's order before it when that one was not
// paid on delivery (ACC_OK "1"), and nothing after a paid one.
inline std::vector<std::string> carriedBalanceProblems(const OrderBook& book) {
  std::vector<std::string> problems;
  std::map<std::string, std::map<std::string, const StoredHeader*>> byCustomer;  // customer -> number -> header
  for (const StoredHeader& h : book.headers) byCustomer[h.customer][h.number] = &h;
  for (const auto& [customer, orders] : byCustomer) {
    const StoredHeader* before = nullptr;
    for (const auto& [number, h] : orders) {
      const bool carries = before != nullptr && before->paid.empty();
      const long long carried = carries ? before->receivable : 0;
      const std::string from = carries ? before->number : std::string();
      if (h->carried != carried || h->carriedFrom != from)
        problems.push_back(number + ": carries " + std::to_string(h->carried) + " from '" + h->carriedFrom +
                           "', expected " + std::to_string(carried) + " from '" + from + "'");
      before = h;
    }
  }
  return problems;
}

// Quantities of the stored lines, per product.
inline std::map<std::string, long long> quantitiesSold(const OrderBook& book) {
  std::map<std::string, long long> sold;
  for (const StoredLine& l : book.lines) sold[l.product] += l.quantity;
  return sold;
}

// The first few problems, one a line, for a failure message.
inline std::string firstOf(const std::vector<std::string>& problems, std::size_t count = 10) {
  std::string out;
  for (std::size_t i = 0; i < problems.size() && i < count; ++i) out += problems[i] + "\n";
  if (problems.size() > count) out += "... " + std::to_string(problems.size() - count) + " more\n";
  return out;
}

}  // namespace stationtest
