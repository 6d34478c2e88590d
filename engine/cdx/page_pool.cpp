// page_pool.cpp: see page_pool.h. Idle pages keep their buffers; a page whose
// buffers grew large (long keys, many entries) is freed instead of kept, so
// the idle pages hold little memory outside the cache bound.
#include "cdx/page_pool.h"

namespace engine::cdx {

namespace {

constexpr std::size_t kMaxIdlePages = 96;
constexpr std::size_t kMaxIdlePageBytes = 4096;

}  // namespace

PagePool::~PagePool() {
  for (auto& idle : m_idle) {
    for (CdxPage* page : idle) delete page;
  }
}

CdxPage* PagePool::acquire(bool leaf) {
  std::vector<CdxPage*>& idle = m_idle[leaf ? 1 : 0];
  CdxPage* page;
  if (idle.empty()) {
    page = new CdxPage();
    page->pool = this;
  } else {
    page = idle.back();
    idle.pop_back();
  }
  ++m_outstanding;
  return page;
}

void PagePool::release(CdxPage* page) {
  --m_outstanding;
  std::vector<CdxPage*>& idle = m_idle[page->leaf ? 1 : 0];
  if (m_closed || idle.size() >= kMaxIdlePages || page->memoryBytes() > kMaxIdlePageBytes) {
    delete page;
  } else {
    idle.push_back(page);
    page->resetForReuse();
  }
  if (m_closed && m_outstanding == 0) delete this;
}

void PagePool::close() {
  m_closed = true;
  for (auto& idle : m_idle) {
    for (CdxPage* page : idle) delete page;
    idle.clear();
  }
  if (m_outstanding == 0) delete this;
}

}  // namespace engine::cdx
