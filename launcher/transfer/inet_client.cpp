// inet_client.cpp: see inet_client.h.
#include "launcher/transfer/inet_client.h"

#include <curl/curl.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "dbtool/code_page.h"
#include "dbtool/message_box.h"
#include "launcher/transfer/safe_names.h"

namespace launcher {

namespace {

using Clock = std::chrono::steady_clock;

// One client at a time in the process (one status window, one progress
// display, one set of flags).
bool g_sessionOpen = false;

// Length of one poll slice in waitFor. Cancel, failure, readiness and the clock are checked only
// between slices, so each reacts within about this time.
constexpr int kPollMs = 50;
// A download keeps at most this much received data waiting for the file;
// beyond it libcurl is paused until the loop has written a block.
constexpr std::size_t kDownloadStagingLimit = 4 * CInetClient::kFtpBlockBytes;

// The function-local static makes curl_global_init run at most once in the process, on the first
// Open; its result is kept but not read.
void initialiseLibraryOnce() {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialised;
}

// Keeps at most `chars` characters; a shorter text comes back whole, so "abc" cut to 40 stays
// "abc".
std::string cut(const std::string& text, std::size_t chars) { return text.substr(0, chars); }

// Only the space character is trimmed, from both ends: for "  h  " b stops at 2 and e at 3, giving
// "h". A text of blanks only becomes empty, which isHostName then refuses.
std::string trimmedBlanks(const std::string& text) {
  std::size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  return text.substr(b, e - b);
}

// A host as the settings give it: a name or address, optionally ":port".
// Anything that could change the meaning of the URL (a path, a user part,
// blanks) is refused.
bool isHostName(const std::string& host) {
  if (host.empty()) return false;
  for (const char c : host) {
    const auto u = static_cast<unsigned char>(c);
    // Letters, digits, '.', '-', '_', ':' and brackets pass, so "h:8080" and a bracketed address
    // are accepted; '/', '@', blanks and any non-ASCII byte fail.
    if (!(std::isalnum(u) || c == '.' || c == '-' || c == '_' || c == ':' || c == '[' || c == ']')) return false;
  }
  return true;
}

}  // namespace

// Everything libcurl touches. The callbacks below write only here, and only
// flags, counters and the bounded buffers.
struct CInetClient::State {
  CURLM* multi = nullptr;
  CURL* http = nullptr;
  CURL* ftp = nullptr;
  CURL* inFlight = nullptr;  // the handle added to the multi handle, if any

  bool finished = false;     // the transfer in flight has ended
  CURLcode result = CURLE_OK;
  bool callbackBusy = false;
  std::int64_t transferred = 0;

  // HTTP: headers seen, and the first kResponseKept bytes of the body.
  bool headersDone = false;
  std::string body;

  // FTP: data between libcurl and the file, and whether libcurl waits.
  std::string staging;
  std::size_t stagingOffset = 0;
  bool paused = false;
  bool sourceEnded = false;

  // Bytes received or read but not yet consumed. The consumer advances stagingOffset, so staged()
  // falls to 0 while staging may still hold the consumed prefix.
  std::size_t staged() const { return staging.size() - stagingOffset; }
};

namespace {

// libcurl calls this once per header line. The blank line ("\r\n" or "\n") that ends the header
// block marks the headers as in, which lets HttpGet read the status before the body arrives.
size_t httpHeaderCallback(char* data, size_t size, size_t count, void* user) {
  auto* state = static_cast<CInetClient::State*>(user);
  const size_t bytes = size * count;
  state->callbackBusy = true;
  if (bytes <= 2 && (bytes == 0 || data[0] == '\r' || data[0] == '\n')) state->headersDone = true;
  return bytes;
}

// Any body byte implies the headers are over, so headersDone is set here too. transferred counts
// every byte, kept or dropped, so the time-out clock keeps restarting while a long body arrives.
size_t httpBodyCallback(char* data, size_t size, size_t count, void* user) {
  auto* state = static_cast<CInetClient::State*>(user);
  const size_t bytes = size * count;
  state->callbackBusy = true;
  state->headersDone = true;
  state->transferred += static_cast<std::int64_t>(bytes);
  // The rest of a longer body is read and dropped.
  if (state->body.size() < CInetClient::kResponseKept)
    state->body.append(data, std::min(bytes, CInetClient::kResponseKept - state->body.size()));
  return bytes;
}

// Once kDownloadStagingLimit (4 × 51200 = 204800) bytes wait, the delivery is refused with
// CURL_WRITEFUNC_PAUSE. libcurl keeps it and delivers it again after FtpDownload resumes the
// handle, so nothing is lost and memory stays bounded.
size_t ftpReceiveCallback(char* data, size_t size, size_t count, void* user) {
  auto* state = static_cast<CInetClient::State*>(user);
  const size_t bytes = size * count;
  state->callbackBusy = true;
  if (state->staged() >= kDownloadStagingLimit) {
    state->paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  // The consumed prefix is dropped before appending, so the buffer holds only unconsumed bytes
  // plus this delivery.
  if (state->stagingOffset > 0) {
    state->staging.erase(0, state->stagingOffset);
    state->stagingOffset = 0;
  }
  state->staging.append(data, bytes);
  state->transferred += static_cast<std::int64_t>(bytes);
  return bytes;
}

// Gives libcurl the upload bytes FtpUpload staged, at most what libcurl's buffer takes. With
// nothing staged it returns 0 once sourceEnded is set, which tells libcurl the upload is complete;
// otherwise it pauses until the next block is filled.
size_t ftpSendCallback(char* data, size_t size, size_t count, void* user) {
  auto* state = static_cast<CInetClient::State*>(user);
  state->callbackBusy = true;
  const size_t available = state->staged();
  if (available == 0) {
    if (state->sourceEnded) return 0;
    state->paused = true;
    return CURL_READFUNC_PAUSE;
  }
  const size_t bytes = std::min(size * count, available);
  std::memcpy(data, state->staging.data() + state->stagingOffset, bytes);
  state->stagingOffset += bytes;
  state->transferred += static_cast<std::int64_t>(bytes);
  return bytes;
}

// The ready tests waitFor polls with. Each also accepts a finished transfer, so a wait never
// outlasts the transfer; waitFor checks the result for failure before calling them.
bool headersIn(const CInetClient::State& s) { return s.headersDone || s.finished; }
bool transferEnded(const CInetClient::State& s) { return s.finished; }
// Example: with 51200-byte blocks, 30000 staged bytes keep the wait going until 21200 more arrive
// or the transfer ends.
bool blockReceived(const CInetClient::State& s) { return s.staged() >= CInetClient::kFtpBlockBytes || s.finished; }
bool blockSent(const CInetClient::State& s) { return s.staged() == 0 || s.finished; }

// Deleter for the FILE handles, so every early return closes the file.
struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};

}  // namespace

// Digits come from the magnitude, and a comma goes before each digit whose count of remaining
// digits is a multiple of three. For 1234567 (7 digits) commas come before indexes 1 and 4, giving
// "1,234,567"; 999 gets none.
std::string withThousands(std::int64_t value) {
  const bool negative = value < 0;
  std::string digits = std::to_string(negative ? -value : value);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

CInetClient::CInetClient(TransferWindows* windows, InetTimings timings)
    : m_windows(windows), m_timings(timings) {}

// An open client is closed on destruction, which also frees the process-wide session slot.
CInetClient::~CInetClient() {
  if (m_state) Close();
}

// A second open client in the process only sets the error flag; this object stays as it was.
void CInetClient::Open() {
  if (g_sessionOpen) {
    m_error = true;
    return;
  }
  initialiseLibraryOnce();
  // Each Open starts clean: the aborted flag and the HTTP port are reset, so SetHttpPort must come
  // after Open.
  m_aborted = false;
  m_httpPort = 0;
  m_state = std::make_unique<State>();
  m_state->multi = curl_multi_init();
  // Without a multi handle the object returns to its closed state, and the session slot stays
  // free.
  if (m_state->multi == nullptr) {
    m_state.reset();
    m_error = true;
    return;
  }
  g_sessionOpen = true;
  m_statusTitle = "TKO-WAIT";
}

void CInetClient::Close() {
  if (!m_state) return;
  // The in-flight easy handle leaves the multi handle before the easy handles are cleaned up, and
  // the multi handle goes after them. Then the status window, the active progress and the session
  // slot are released.
  if (m_state->inFlight != nullptr) (void)curl_multi_remove_handle(m_state->multi, m_state->inFlight);
  if (m_state->http != nullptr) curl_easy_cleanup(m_state->http);
  if (m_state->ftp != nullptr) curl_easy_cleanup(m_state->ftp);
  curl_multi_cleanup(m_state->multi);
  m_state.reset();
  m_statusWindow.reset();
  m_activeProgress = nullptr;
  g_sessionOpen = false;
}

// Reads and clears the flag in one step, so each failure is reported once.
bool CInetClient::TakeError() {
  const bool had = m_error;
  m_error = false;
  return had;
}

// curl_multi_poll sleeps until socket activity or the `milliseconds` limit, and curl_multi_perform
// then advances the transfers (the callbacks run here). The message queue is drained; only a done
// message for the handle in flight sets finished and its result.
void CInetClient::pumpOnce(int milliseconds) {
  int running = 0;
  (void)curl_multi_poll(m_state->multi, nullptr, 0, milliseconds, nullptr);
  (void)curl_multi_perform(m_state->multi, &running);
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(m_state->multi, &left)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == m_state->inFlight) {
      m_state->finished = true;
      m_state->result = message->data.result;
    }
  }
}

// Wait texts go to the active transfer's progress display if there is one. Otherwise they go to a
// status window, created on first use with the current title; without windows nothing is shown.
void CInetClient::showWaitText(const std::string& text) {
  if (m_activeProgress != nullptr) {
    m_activeProgress->status(text);
    return;
  }
  if (m_windows == nullptr) return;
  if (!m_statusWindow) m_statusWindow = m_windows->createStatus(m_statusTitle);
  if (m_statusWindow) m_statusWindow->setStatus(text);
}

bool CInetClient::cancelPressed() {
  if (m_activeProgress != nullptr && m_activeProgress->cancelRequested()) return true;
  return m_statusWindow && m_statusWindow->checkCancel();
}

// Returns at once, without polling, when the transfer has already failed or the condition already
// holds. Otherwise it pumps in 50 ms slices. With the defaults, the wait text appears 2000 ms
// after the last byte, and the wait gives up 10 s after it, following a 3000 ms pause that shows
// the time-out text.
CInetClient::Wait CInetClient::waitFor(int operation, int timeoutSeconds, bool (*ready)(const State&)) {
  State& s = *m_state;
  if (s.finished && s.result != CURLE_OK) return Wait::Failed;
  if (ready(s)) return Wait::Completed;
  Clock::time_point start = Clock::now();
  std::int64_t lastCount = s.transferred;
  bool waitingShown = false;
  for (;;) {
    s.callbackBusy = false;
    pumpOnce(kPollMs);
    if (s.finished && s.result != CURLE_OK) return Wait::Failed;
    if (ready(s)) return Wait::Completed;
    if (cancelPressed()) {
      m_aborted = true;
      return Wait::Aborted;
    }
    // Data still arriving is no time-out: the clock runs from the last byte.
    if (s.transferred != lastCount) {
      lastCount = s.transferred;
      start = Clock::now();
    }
    const auto elapsedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    if (!waitingShown && elapsedMs >= m_timings.statusAfterMs) {
      showWaitText(dbtool::twin("等待主機回應中....", "等待主机回应中....") + std::to_string(operation));
      waitingShown = true;
    }
    // The limit is computed in long long, so large second counts cannot overflow int.
    if (elapsedMs >= static_cast<long long>(timeoutSeconds) * 1000) {
      showWaitText(dbtool::twin("回應逾時﹐作業中止.....", "回应逾时﹐作业中止.....") + std::to_string(operation));
      // This pause blocks the calling thread while the time-out text stays visible.
      std::this_thread::sleep_for(std::chrono::milliseconds(m_timings.giveUpPauseMs));
      return Wait::TimedOut;
    }
  }
}

// Only a time-out is retried, once, with a fresh clock. With the defaults a silent server is given
// up after about 2 × (10 + 3) seconds. Completed, Aborted and Failed come back unchanged.
CInetClient::Wait CInetClient::waitWithRetry(int operation, int timeoutSeconds, bool (*ready)(const State&)) {
  const Wait first = waitFor(operation, timeoutSeconds, ready);
  return first == Wait::TimedOut ? waitFor(operation, timeoutSeconds, ready) : first;
}

// 2xx is the only success. For 4xx and 5xx a message box shows the code before failing, with one
// fixed number for codes below 500 and another for the rest; 1xx and 3xx fail silently.
int CInetClient::classifyStatus(long code) {
  if (code >= 200 && code <= 299) return 1;
  if (code >= 400) {
    char text[80];
    std::snprintf(text, sizeof text, "QueryInfoStatusCode returned %ld %d", code, code < 500 ? 2917 : 2909);
    dbtool::messageBox().show(dbtool::BoxKind::Exclamation, text);
    return -1;
  }
  // 1xx, and 3xx left unanswered (redirects are not followed).
  return -1;
}

// No network work happens here: the previous HTTP handle is freed, and the host is trimmed, cut to
// 40 characters and checked for HttpGet's URL. Returns 0 on success, and -1 when the client is not
// open, the error flag is set or the host is refused (the stored host is then empty).
int CInetClient::ConnectHttp(const std::string& host) {
  if (m_state && m_state->http != nullptr) {
    curl_easy_cleanup(m_state->http);
    m_state->http = nullptr;
  }
  if (m_error || !m_state) return -1;
  m_host = cut(trimmedBlanks(host), kHostChars);
  if (!isHostName(m_host)) {
    m_host.clear();
    return -1;
  }
  return 0;
}

const std::string& CInetClient::HttpGet(const std::string& path, int maximum) {
  // When a result is wanted it reads "ERR" until replaced. `fail` sets the error flag and cuts the
  // error text to `maximum`, so with maximum 3 the failure "ERR01" returns "ERR".
  m_result = maximum > 0 ? "ERR" : "";
  m_errorText = "     ";
  auto fail = [this, maximum](const char* text) -> const std::string& {
    m_error = true;
    m_errorText = text;
    if (maximum > 0) m_result = cut(m_errorText, static_cast<std::size_t>(maximum));
    return m_result;
  };
  if (!m_state || m_host.empty()) return fail("ERR00 pHttpConnect==NULL");
  // A path that isSingleLine refuses, or that holds a blank, fails before any URL is built.
  if (!isSingleLine(path) || path.find(' ') != std::string::npos) return fail("ERR !hResourceHandle");

  State& s = *m_state;
  if (s.http == nullptr) s.http = curl_easy_init();
  if (s.http == nullptr) return fail("ERR !hResourceHandle");
  const bool secure = m_httpPort == 443;
  std::string url = (secure ? "https://" : "http://") + m_host;
  if (m_httpPort != 0 && m_host.find(':') == std::string::npos) url += ":" + std::to_string(m_httpPort);
  url += path.empty() || path[0] != '/' ? "/" + path : path;

  // The reset clears the previous request's options on the reused handle before this request's
  // options are set.
  curl_easy_reset(s.http);
  curl_easy_setopt(s.http, CURLOPT_URL, url.c_str());
  curl_easy_setopt(s.http, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(s.http, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(s.http, CURLOPT_USERAGENT, "pvqSession");
  curl_easy_setopt(s.http, CURLOPT_HEADERFUNCTION, httpHeaderCallback);
  curl_easy_setopt(s.http, CURLOPT_HEADERDATA, &s);
  curl_easy_setopt(s.http, CURLOPT_WRITEFUNCTION, httpBodyCallback);
  curl_easy_setopt(s.http, CURLOPT_WRITEDATA, &s);
  // Only http and https may be used, so the URL cannot select another protocol.
  curl_easy_setopt(s.http, CURLOPT_PROTOCOLS_STR, "http,https");
  if (!m_caFile.empty()) curl_easy_setopt(s.http, CURLOPT_CAINFO, m_caFile.c_str());
  // Always fresh from the server: no cached answer stands in for it.
  curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
  headers = curl_slist_append(headers, "Pragma: no-cache");
  // The header list must outlive the transfer; closeRequest frees it only after the handle has
  // left the multi handle.
  curl_easy_setopt(s.http, CURLOPT_HTTPHEADER, headers);

  // These fields are reset before the handle is added, because the callbacks and ready tests read
  // them from the first pump onward.
  s.finished = false;
  s.result = CURLE_OK;
  s.headersDone = false;
  s.body.clear();
  s.transferred = 0;
  if (curl_multi_add_handle(s.multi, s.http) != CURLM_OK) {
    curl_slist_free_all(headers);
    return fail("ERR NO IO_DEPENDING");
  }
  s.inFlight = s.http;
  auto closeRequest = [&s, headers] {
    (void)curl_multi_remove_handle(s.multi, s.http);
    s.inFlight = nullptr;
    curl_slist_free_all(headers);
  };

  // The status is read once the headers are in: a 404 is "ERR AnaStatus
  // fail!" after its box, not a failed send.
  if (waitWithRetry(3, m_timings.timeoutSeconds, headersIn) != Wait::Completed) {
    closeRequest();
    return fail("ERR01");
  }
  long code = 0;
  // A code of 0 means no status line was read, and it is treated like a failed getinfo.
  if (curl_easy_getinfo(s.http, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK || code == 0) {
    closeRequest();
    return fail("ERR CheckStatus fail!");
  }
  if (classifyStatus(code) != 1) {
    closeRequest();
    return fail("ERR AnaStatus fail!");
  }
  // The second wait lets the rest of the body arrive; its outcome picks the error text returned.
  switch (waitWithRetry(6, m_timings.timeoutSeconds, transferEnded)) {
    case Wait::Completed: break;
    case Wait::Aborted: closeRequest(); return fail("ERR ABORT 1560");
    case Wait::TimedOut: closeRequest(); return fail("ERR TIME OUT 1566");
    default: closeRequest(); return fail("ERR 1572");
  }
  // The body is copied before closeRequest, since the state is reused by the next request.
  std::string body = s.body;
  closeRequest();
  // Trailing blanks are stripped only from bodies shorter than 256 bytes.
  if (body.size() < 256) {
    while (!body.empty() && body.back() == ' ') body.pop_back();
  }
  m_result = maximum > 0 ? cut(body, static_cast<std::size_t>(maximum)) : std::string();
  return m_result;
}

// Each folder part and the name are percent-escaped separately, so the '/' between parts stay
// separators. Folder "a/b" and name "f.txt" give ".../a/b/f.txt", and an empty name leaves the URL
// ending in "/".
std::string CInetClient::ftpUrl(const std::string& name) const {
  std::string url = "ftp://" + m_ftpServer + "/";
  auto escaped = [](const std::string& part) {
    char* e = curl_easy_escape(nullptr, part.c_str(), static_cast<int>(part.size()));
    std::string out = e != nullptr ? e : "";
    curl_free(e);
    return out;
  };
  std::size_t start = 0;
  while (!m_ftpDirectory.empty() && start <= m_ftpDirectory.size()) {
    const std::size_t slash = m_ftpDirectory.find('/', start);
    url += escaped(m_ftpDirectory.substr(start, slash == std::string::npos ? std::string::npos : slash - start)) + "/";
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return url + escaped(name);
}

// With noBody the request runs to its end here (a logon check, folder change or size query), and
// the handle then leaves the multi handle. Otherwise it only configures the handle and resets
// staging; the caller adds its options, adds the handle and drives the transfer.
bool CInetClient::runFtpCommand(int operation, const std::string& url, bool noBody) {
  State& s = *m_state;
  if (s.ftp == nullptr) s.ftp = curl_easy_init();
  if (s.ftp == nullptr) return false;
  curl_easy_reset(s.ftp);
  curl_easy_setopt(s.ftp, CURLOPT_URL, url.c_str());
  curl_easy_setopt(s.ftp, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(s.ftp, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(s.ftp, CURLOPT_USERNAME, m_ftpUser.c_str());
  curl_easy_setopt(s.ftp, CURLOPT_PASSWORD, m_ftpPassword.c_str());
  // TLS whenever the server offers it; servers without it still work.
  curl_easy_setopt(s.ftp, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
  if (!m_caFile.empty()) curl_easy_setopt(s.ftp, CURLOPT_CAINFO, m_caFile.c_str());
  curl_easy_setopt(s.ftp, CURLOPT_NOBODY, noBody ? 1L : 0L);
  curl_easy_setopt(s.ftp, CURLOPT_WRITEFUNCTION, ftpReceiveCallback);
  curl_easy_setopt(s.ftp, CURLOPT_WRITEDATA, &s);
  curl_easy_setopt(s.ftp, CURLOPT_READFUNCTION, ftpSendCallback);
  curl_easy_setopt(s.ftp, CURLOPT_READDATA, &s);
  // The staging buffer and flags are shared by downloads and uploads, so every command starts from
  // empty.
  s.finished = false;
  s.result = CURLE_OK;
  s.transferred = 0;
  s.staging.clear();
  s.stagingOffset = 0;
  s.paused = false;
  s.sourceEnded = false;
  if (!noBody) return true;  // the caller sets its transfer up and adds it
  if (curl_multi_add_handle(s.multi, s.ftp) != CURLM_OK) return false;
  s.inFlight = s.ftp;
  const Wait outcome = waitWithRetry(operation, m_timings.timeoutSeconds, transferEnded);
  closeFtpTransfer();
  return outcome == Wait::Completed && s.result == CURLE_OK;
}

// Removing the handle ends or abandons the transfer in flight; the easy handle itself is kept for
// reuse.
void CInetClient::closeFtpTransfer() {
  if (m_state && m_state->inFlight != nullptr) {
    (void)curl_multi_remove_handle(m_state->multi, m_state->inFlight);
    m_state->inFlight = nullptr;
  }
}

// User and password are cut to 40 characters like the server. A body-less request on the server
// root checks that the logon works. The folder is cleared, so later URLs start at the root.
int CInetClient::ConnectFtp(const std::string& server, const std::string& user, const std::string& password) {
  m_ftpServer = cut(trimmedBlanks(server), kFtpServerChars);
  m_ftpUser = cut(user, kFtpServerChars);
  m_ftpPassword = cut(password, kFtpServerChars);
  m_ftpDirectory.clear();
  if (m_state && m_state->ftp != nullptr) {
    curl_easy_cleanup(m_state->ftp);
    m_state->ftp = nullptr;
  }
  if (m_error || !m_state || !isHostName(m_ftpServer)) {
    m_error = true;
    return -1;
  }
  if (!runFtpCommand(2, "ftp://" + m_ftpServer + "/", true)) {
    m_error = true;
    return -1;
  }
  return 0;
}

int CInetClient::FtpSetDirectory(const std::string& directory) {
  if (!m_state || m_ftpServer.empty() || !isSafeRelativeFolder(directory)) {
    m_error = true;
    return 0;
  }
  // On failure the previous folder is restored, so ftpUrl keeps pointing at the last folder that
  // worked.
  const std::string previous = m_ftpDirectory;
  m_ftpDirectory = directory;
  // The folder's own URL ends in "/": libcurl changes into it and stops.
  if (!runFtpCommand(16, ftpUrl("").c_str(), true)) {
    m_ftpDirectory = previous;
    m_error = true;
    return 0;
  }
  return 1;
}

std::unique_ptr<ProgressSink> CInetClient::openTransferProgress(long long size, const std::string& text) {
  // One step per block of the transfer, the first already taken.
  const long steps = std::max<long>(1, static_cast<long>(size / static_cast<long long>(kFtpBlockBytes)));
  std::unique_ptr<ProgressSink> progress;
  if (m_windows != nullptr) {
    progress = m_windows->createProgress(dbtool::twin("資料處理中....", "资料处理中...."));
    if (progress) {
      progress->setRange(0, steps + 1);
      progress->setPosition(1);
      progress->status(text);
    }
  }
  // The raw pointer lets waitFor route texts and Cancel checks to this display; both transfers
  // clear it before the returned owner is destroyed.
  m_activeProgress = progress.get();
  return progress;
}

int CInetClient::FtpDownload(const std::string& remoteName, const std::string& localName) {
  if (!m_state || m_ftpServer.empty() || !isPlainFileName(remoteName) || !isPlainFileName(localName)) {
    m_error = true;
    return -1;
  }
  std::string progressText = remoteName + " ==> " + localName + " ";
  State& s = *m_state;
  const std::string url = ftpUrl(remoteName);
  // A body-less request first learns the remote size for the progress text; an unknown or negative
  // size is shown as 0.
  if (!runFtpCommand(13, url, true)) {
    m_error = true;
    return -1;
  }
  curl_off_t size = 0;
  if (curl_easy_getinfo(s.ftp, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size) != CURLE_OK || size < 0) size = 0;

  // The local file is opened only after the size query succeeded, so a failed query leaves it
  // untouched.
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(localName.c_str(), "wb"));
  if (!file) {
    m_error = true;
    return -1;
  }
  progressText += withThousands(size) + " Bytes";
  std::unique_ptr<ProgressSink> progress = openTransferProgress(static_cast<long long>(size), progressText);

  // The same handle is then configured again for the body and added to the multi handle.
  bool ok = runFtpCommand(17, url, false);
  if (ok) ok = curl_multi_add_handle(s.multi, s.ftp) == CURLM_OK;
  if (ok) s.inFlight = s.ftp;
  long position = 1;
  while (ok) {
    const Wait outcome = waitWithRetry(15, m_timings.timeoutSeconds, blockReceived);
    if (outcome != Wait::Completed) {
      ok = false;
      break;
    }
    // Whole blocks go to the file as they arrive; the last, shorter one
    // when the transfer has ended.
    while (s.staged() >= kFtpBlockBytes || (s.finished && s.staged() > 0)) {
      // min() shortens only the final block, which is written once the transfer has finished.
      const std::size_t bytes = std::min(kFtpBlockBytes, s.staged());
      if (std::fwrite(s.staging.data() + s.stagingOffset, 1, bytes, file.get()) != bytes) {
        char text[80];
        std::snprintf(text, sizeof text, "trgObj.Write returned %d %d", errno, 1455);
        dbtool::messageBox().show(dbtool::BoxKind::Exclamation, text);
        ok = false;
        break;
      }
      s.stagingOffset += bytes;
      // The position advances once per block written, matching the steps openTransferProgress set.
      if (progress) progress->setPosition(++position);
      if (progress && progress->cancelRequested()) {
        m_aborted = true;
        ok = false;
        break;
      }
    }
    // After staging is drained, a download paused by the receive callback is resumed, so libcurl
    // delivers the refused data again.
    if (ok && s.paused) {
      s.paused = false;
      (void)curl_easy_pause(s.ftp, CURLPAUSE_CONT);
    }
    if (ok && s.finished && s.staged() == 0) break;
  }
  closeFtpTransfer();
  m_activeProgress = nullptr;
  // release() hands the FILE to fclose here so its result counts: a failed flush makes the
  // download fail.
  const bool closed = std::fclose(file.release()) == 0;
  // libcurl's result and the error flag are checked too, so an aborted or failed transfer is never
  // reported as success.
  ok = ok && closed && s.result == CURLE_OK && !m_error;
  if (!ok) {
    // No half file stays behind to be taken for the real one.
    (void)std::remove(localName.c_str());
    m_error = true;
    return -1;
  }
  return 0;
}

int CInetClient::FtpUpload(const std::string& localName, const std::string& remoteName) {
  if (!m_state || m_ftpServer.empty() || !isPlainFileName(remoteName) || !isPlainFileName(localName)) {
    m_error = true;
    return -1;
  }
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(localName.c_str(), "rb"));
  if (!file) {
    m_error = true;
    return -1;
  }
  // The size comes from seeking to the end; it is announced to the server and shown in the
  // progress text.
  std::fseek(file.get(), 0, SEEK_END);
  const long long size = std::ftell(file.get());
  std::fseek(file.get(), 0, SEEK_SET);
  const std::string progressText = localName + " ==> " + remoteName + " " + withThousands(size) + " Bytes";
  std::unique_ptr<ProgressSink> progress = openTransferProgress(size, progressText);

  State& s = *m_state;
  bool ok = runFtpCommand(17, ftpUrl(remoteName), false);
  if (ok) {
    curl_easy_setopt(s.ftp, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(s.ftp, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
  }
  std::vector<char> block(kFtpBlockBytes);
  // Reads the next block into staging; a short read marks the source as ended. A file of exactly
  // 51200 bytes therefore ends with an empty block, which lets the send callback return 0.
  auto fillBlock = [&]() -> bool {
    const std::size_t got = std::fread(block.data(), 1, block.size(), file.get());
    if (got == 0 && std::ferror(file.get()) != 0) return false;
    s.staging.assign(block.data(), got);
    s.stagingOffset = 0;
    s.sourceEnded = got < block.size();
    return true;
  };
  // The first block is staged before the handle is added, so the first send callback finds data.
  ok = ok && fillBlock();
  if (ok) ok = curl_multi_add_handle(s.multi, s.ftp) == CURLM_OK;
  if (ok) s.inFlight = s.ftp;
  long position = 1;
  while (ok) {
    // blockSent holds once libcurl has taken all staged bytes, which may take several send
    // callbacks.
    const Wait outcome = waitWithRetry(14, m_timings.timeoutSeconds, blockSent);
    if (outcome != Wait::Completed) {
      ok = false;
      break;
    }
    if (s.finished) break;
    if (progress) progress->setPosition(++position);
    if (progress && progress->cancelRequested()) {
      m_aborted = true;
      ok = false;
      break;
    }
    // The last block is with libcurl: what remains is the server's answer.
    if (s.sourceEnded) break;
    if (!fillBlock()) {
      ok = false;
      break;
    }
    // A send callback that found nothing staged paused the upload; it resumes now that a new block
    // is staged.
    if (s.paused) {
      s.paused = false;
      (void)curl_easy_pause(s.ftp, CURLPAUSE_CONT);
    }
  }
  // After the last block the server still has to confirm the upload; that wait shows operation 9.
  if (ok && !s.finished) ok = waitWithRetry(9, m_timings.timeoutSeconds, transferEnded) == Wait::Completed;
  closeFtpTransfer();
  m_activeProgress = nullptr;
  // The staging memory, up to one block, is released.
  s.staging.clear();
  s.staging.shrink_to_fit();
  if (!ok || s.result != CURLE_OK || m_error) {
    m_error = true;
    return -1;
  }
  return 0;
}

}  // namespace launcher
