/*
 * Tests CHttpClient's two static libcurl callbacks by calling them directly with made-up pieces
 * and capturing standard output. It also tests its four operations against a loopback port that
 * refuses the connection, so no network is needed. OnWriteData must refuse null input and append
 * every byte in order. OnDebug must label only the five plain kinds of trace data. Each operation
 * must return libcurl's own failure code.
 */
#include "report/http_client.h"

#include <string>

#include "engine/util/byte_buffer.h"
#include "gtest/gtest.h"

namespace {

using namespace std::string_literals;

TEST(HttpClientTest, WriteCallbackAppendsOrRefuses) {
  ByteBuffer buffer;
  char chunk[1000];
  // A null buffer or null data ends the transfer with (size_t)-1, and nothing is appended.
  EXPECT_EQ(static_cast<size_t>(-1), CHttpClient::OnWriteData(chunk, 1, 10, nullptr));
  EXPECT_EQ(static_cast<size_t>(-1), CHttpClient::OnWriteData(nullptr, 1, 10, &buffer));
  EXPECT_EQ(0u, buffer.size());

  // More than the inline storage, in pieces: nothing is lost on the move.
  std::string expected;
  // Nine pieces of 1000 bytes give 9000 bytes. Each piece's letters start one further along the
  // alphabet, so a lost, repeated or reordered piece changes the text.
  for (int piece = 0; piece < 9; ++piece) {
    for (size_t i = 0; i < sizeof(chunk); ++i) chunk[i] = static_cast<char>('a' + (i + piece) % 26);
    EXPECT_EQ(sizeof(chunk), CHttpClient::OnWriteData(chunk, 1, sizeof(chunk), &buffer));
    expected.append(chunk, sizeof(chunk));
  }
  ASSERT_EQ(expected.size(), buffer.size());
  EXPECT_EQ(expected, std::string(reinterpret_cast<const char*>(buffer.data()), buffer.size()));
}

TEST(HttpClientTest, DebugCallbackWritesLabelledLines) {
  struct Case {
    curl_infotype type;
    std::string line;
  } const cases[] = {
      {CURLINFO_TEXT, "[TEXT]a\0b\n"s},
      {CURLINFO_HEADER_IN, "[HEADER_IN]a\0b\n"s},
      {CURLINFO_HEADER_OUT, "[HEADER_OUT]a\0b\n"s},
      {CURLINFO_DATA_IN, "[DATA_IN]a\0b\n"s},
      {CURLINFO_DATA_OUT, "[DATA_OUT]a\0b\n"s},
      {CURLINFO_SSL_DATA_IN, ""s},
      {CURLINFO_SSL_DATA_OUT, ""s},
      {CURLINFO_END, ""s},
  };
  for (const Case& c : cases) {
    char data[] = {'a', '\0', 'b', 'c'};  // three bytes handed over, not up to the zero
    testing::internal::CaptureStdout();
    // With size 3 it writes "a", a zero and "b", then the newline, and never the "c". The SSL and
    // end kinds write nothing at all.
    EXPECT_EQ(0, CHttpClient::OnDebug(nullptr, c.type, data, 3, nullptr));
    EXPECT_EQ(c.line, testing::internal::GetCapturedStdout()) << c.type;
  }
}

// Every operation reports libcurl's code for a refused connection and leaves
// the response untouched.
TEST(HttpClientTest, RefusedConnectionGivesCurlCode) {
  CHttpClient client;
  ByteBuffer response;
  // Port 1 on the loopback address is expected to have no listener. Both schemes therefore fail at
  // connecting, before any TLS or trust setting plays a part.
  const char kHttp[] = "http://127.0.0.1:1/Tj/unins_detail";
  const char kHttps[] = "https://127.0.0.1:1/Tj/unins_detail";
  EXPECT_EQ(CURLE_COULDNT_CONNECT, client.HttpPost(kHttp, "a=b", &response));
  EXPECT_EQ(CURLE_COULDNT_CONNECT, client.HttpGet(kHttp, &response));
  EXPECT_EQ(CURLE_COULDNT_CONNECT, client.HttpsPost(kHttps, "a=b", &response, nullptr));
  EXPECT_EQ(CURLE_COULDNT_CONNECT, client.HttpsGet(kHttps, &response, nullptr));
  // No failed transfer appended anything to the shared buffer.
  EXPECT_EQ(0u, response.size());
}

}  // namespace
