// A thin blocking HTTP(S) client over libcurl's easy interface: one complete
// transfer per call on a fresh handle, the response body appended to a
// caller-owned ByteBuffer.
#ifndef TRELLUNE_REPORT_HTTP_CLIENT_H_
#define TRELLUNE_REPORT_HTTP_CLIENT_H_

#include <curl/curl.h>

#include <cstddef>

class ByteBuffer;

class CHttpClient {
 public:
  // Both time-outs of the bounded operations, in milliseconds: an unreachable
  // or stalled server must not hold the uninstall up for long.
  static constexpr long kTimeoutMs = 3000;

  CHttpClient() = default;
  virtual ~CHttpClient() = default;

  // Every operation takes zero-terminated narrow texts: |url|, |body| (sent
  // up to its terminating zero as an application/x-www-form-urlencoded POST)
  // and a non-null |response| to which the body of the answer is appended
  // (neither cleared before nor read after). Returns libcurl's result code
  // (0 once a transfer completed, whatever HTTP status the server answered)
  // or -1 when no easy handle could be made. Blocks the calling thread.

  // Plain POST; no time-out of ours (libcurl's default connect time-out).
  virtual int HttpPost(const char* url, const char* body, ByteBuffer* response);
  // Plain GET, bounded by kTimeoutMs to connect and for the whole transfer.
  virtual int HttpGet(const char* url, ByteBuffer* response);
  // POST over TLS, bounded like HttpGet. The server's certificate chain and
  // host name are always verified: against |ca_file| (a PEM bundle path) when
  // it is non-null, otherwise against the Windows root store plus the CA
  // certificates built into the program (see report_endpoint).
  virtual int HttpsPost(const char* url, const char* body, ByteBuffer* response,
                        const char* ca_file);
  // GET over TLS, bounded and verified like HttpsPost.
  virtual int HttpsGet(const char* url, ByteBuffer* response, const char* ca_file);

  // libcurl write callback; |user| is the response ByteBuffer. Returns |count|
  // after appending size * count bytes, or (size_t)-1 (a write error that ends
  // the transfer) when |data| or |user| is null. A failed append loses that
  // piece without failing the transfer.
  static size_t OnWriteData(void* data, size_t size, size_t count, void* user);

  // libcurl debug callback, installed only while |debug| is set: writes one
  // line "[TEXT]", "[HEADER_IN]", "[HEADER_OUT]", "[DATA_IN]" or "[DATA_OUT]"
  // followed by exactly |size| bytes of |data| to standard output; TLS data
  // and other kinds write nothing. Always returns 0.
  static int OnDebug(CURL* handle, curl_infotype type, char* data, size_t size,
                     void* user);

  // When true, every transfer is traced to standard output through OnDebug.
  bool debug = false;

 private:
  enum class Method { kGet, kPost };
  // The one transfer all four operations share. |secure| turns on peer and
  // host verification; |bounded| sets the time-outs.
  int Perform(Method method, const char* url, const char* body, ByteBuffer* response,
              bool secure, bool bounded, const char* ca_file);
};

#endif  // TRELLUNE_REPORT_HTTP_CLIENT_H_
