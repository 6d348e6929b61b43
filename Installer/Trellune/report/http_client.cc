#include "report/http_client.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "engine/util/byte_buffer.h"
#include "report/report_endpoint.h"

namespace {

// libcurl's global set-up is not thread-safe; do it exactly once, before the
// first handle, whatever thread gets here first. Never undone: the process
// ends soon after the only transfer.
CURL* NewEasyHandle() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  return curl_easy_init();
}

const char* DebugLabel(curl_infotype type) {
  switch (type) {
    case CURLINFO_TEXT: return "[TEXT]";
    case CURLINFO_HEADER_IN: return "[HEADER_IN]";
    case CURLINFO_HEADER_OUT: return "[HEADER_OUT]";
    case CURLINFO_DATA_IN: return "[DATA_IN]";
    case CURLINFO_DATA_OUT: return "[DATA_OUT]";
    default: return nullptr;  // TLS records and the end marker stay quiet
  }
}

// Trust for a secure transfer. Verification is never switched off: a report
// that anyone on the path could read or forge is worse than none. With a CA
// file, that file alone decides; without one, the Windows root store decides,
// widened by the CA certificates built into the program (for a statistics
// host whose certificate comes from our own CA).
void SetTrust(CURL* curl, const char* ca_file) {
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (ca_file) {
    curl_easy_setopt(curl, CURLOPT_CAINFO, ca_file);
    return;
  }
  curl_easy_setopt(curl, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
  const std::string& extra = BuiltInReportCaPem();
  if (!extra.empty()) {
    curl_blob blob;
    blob.data = const_cast<char*>(extra.data());
    blob.len = extra.size();
    blob.flags = CURL_BLOB_COPY;
    curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
  }
}

}  // namespace

int CHttpClient::HttpPost(const char* url, const char* body, ByteBuffer* response) {
  return Perform(Method::kPost, url, body, response, false, false, nullptr);
}

int CHttpClient::HttpGet(const char* url, ByteBuffer* response) {
  return Perform(Method::kGet, url, nullptr, response, false, true, nullptr);
}

int CHttpClient::HttpsPost(const char* url, const char* body, ByteBuffer* response,
                           const char* ca_file) {
  return Perform(Method::kPost, url, body, response, true, true, ca_file);
}

int CHttpClient::HttpsGet(const char* url, ByteBuffer* response, const char* ca_file) {
  return Perform(Method::kGet, url, nullptr, response, true, true, ca_file);
}

int CHttpClient::Perform(Method method, const char* url, const char* body,
                         ByteBuffer* response, bool secure, bool bounded,
                         const char* ca_file) {
  CURL* curl = NewEasyHandle();
  if (!curl) return -1;

  // Option results are ignored: a refused option shows up as a failed
  // transfer, and the caller only ever learns the transfer's result.
  if (debug) {
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &CHttpClient::OnDebug);
  }
  curl_easy_setopt(curl, CURLOPT_URL, url);
  if (method == Method::kPost) {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body);
  }
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, nullptr);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CHttpClient::OnWriteData);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, response);
  // No signals: the transfer runs on a worker thread.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (secure) SetTrust(curl, ca_file);
  if (bounded) {
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kTimeoutMs);
  }

  const CURLcode result = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  return static_cast<int>(result);
}

size_t CHttpClient::OnWriteData(void* data, size_t size, size_t count, void* user) {
  auto* buffer = static_cast<ByteBuffer*>(user);
  if (!buffer || !data) return static_cast<size_t>(-1);
  // libcurl always hands over single bytes (size 1), so |count| is what was
  // handled. A failed append drops this piece; the transfer goes on.
  buffer->Append(data, static_cast<uint32_t>(size * count));
  return count;
}

int CHttpClient::OnDebug(CURL* handle, curl_infotype type, char* data, size_t size,
                         void* user) {
  const char* label = DebugLabel(type);
  if (!label) return 0;
  std::fputs(label, stdout);
  if (size) std::fwrite(data, 1, size, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  return 0;
}
