// page_pool.h: decoded pages are reference counted and recycled. PageRef is
// the counted handle (held by the page cache and by cursors); when the last
// handle goes, the page returns to its PagePool, which keeps a few for reuse
// with their buffers, so that loading a page costs no allocation.
// Invariants: a page in use has references > 0 and belongs to exactly one
// pool; a pool whose owner closed it frees itself when its last page comes
// back, so a cursor may still drop its page after the index is gone.
// Counting is not atomic: one index (with its cursors) serves one thread at
// a time.
#pragma once

#include <cstddef>
#include <vector>

#include "cdx/cdx_page.h"

namespace engine::cdx {

class PagePool {
 public:
  static PagePool* create() { return new PagePool(); }
  // A cleared page (no entries, references 0) ready to be filled, taken
  // from idle pages of the same kind so that buffers fit their use.
  CdxPage* acquire(bool leaf);
  // Called when the last reference to `page` went away.
  void release(CdxPage* page);
  // The owner is gone: free idle pages now and the pool with its last page.
  void close();

 private:
  PagePool() = default;
  ~PagePool();

  std::vector<CdxPage*> m_idle[2];  // interior, leaf
  std::size_t m_outstanding = 0;
  bool m_closed = false;
};

class PageRef {
 public:
  PageRef() = default;
  explicit PageRef(CdxPage* page) : m_page(page) {
    if (m_page != nullptr) ++m_page->references;
  }
  PageRef(const PageRef& other) : PageRef(other.m_page) {}
  PageRef(PageRef&& other) noexcept : m_page(other.m_page) { other.m_page = nullptr; }
  PageRef& operator=(PageRef other) noexcept {
    std::swap(m_page, other.m_page);
    return *this;
  }
  ~PageRef() { reset(); }

  void reset() {
    if (m_page != nullptr && --m_page->references == 0) m_page->pool->release(m_page);
    m_page = nullptr;
  }
  CdxPage* get() const { return m_page; }
  CdxPage* operator->() const { return m_page; }
  explicit operator bool() const { return m_page != nullptr; }

 private:
  CdxPage* m_page = nullptr;
};

}  // namespace engine::cdx
