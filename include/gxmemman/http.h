// HTTP client.
//
// bcHttpConnection downloads one object into a local file with a progress
// callback that can cancel, uploads one file as a multipart form, splits and
// escapes addresses, and answers the dial-up questions. Every request opens
// and closes its own connection; nothing lasts between calls but the
// settings. Requests are synchronous and run the callback on the calling
// thread; a connection object belongs to one thread.
#pragma once

#include <string>

#include "gxmemman/gxbase.h"

// Progress of a transfer, handed to the callback.
struct BCHTTPSTATUS {
  GXCSTR server;        // the server name passed to the request
  GXCSTR object;        // the object name passed to the request
  uint32_t reserved1;   // 0
  const void* data;     // the bytes just received (or sent)
  uint32_t count;       // bytes just received (0 at a download's final call)
  uint32_t sofar;       // bytes received (or sent) so far, this piece included
  uint32_t reserved2;   // 0
  uint32_t length;      // a download's Content-Length (0 when none); an
                        // upload's file size
};

// Returns 0 to cancel the transfer.
typedef int (*BCHTTPCALLBACK)(BCHTTPSTATUS* status, void* user);

// Result codes of the last request.
enum : int32_t {
  BCHTTP_OK = 0,
  BCHTTP_OPEN_FAILED = 1,      // the connection or request could not be opened or sent
  BCHTTP_BAD_ANSWER = 2,       // status not 200, or the answer could not be received
  BCHTTP_GET_CANCELLED = 3,    // the callback cancelled a download
  BCHTTP_UPLOAD_FAILED = 4,    // an upload could not be completed
  BCHTTP_POST_CANCELLED = 5,   // the callback cancelled an upload
  BCHTTP_TIMED_OUT = 6,        // connected, but the server sent nothing for the reply time-out
};
// The reply time-out of a connection that sets none: the longest the
// client waits for the next bytes of an answer.
constexpr uint32_t kBcHttpReplyTimeoutMs = 60000;

class GXAPI bcHttpConnection {
 public:
  bcHttpConnection();
  ~bcHttpConnection();

  // Connect time-out in milliseconds; 0 keeps the library's default.
  void SetTimeout(uint32_t ms);
  // Reply time-out in milliseconds (whole seconds, rounded up): a request
  // whose server sends nothing for that long once connected fails with
  // BCHTTP_TIMED_OUT. 0 gives kBcHttpReplyTimeoutMs.
  void SetReplyTimeout(uint32_t ms);
  // The longest a whole request may take, connecting included, in
  // milliseconds: past it the request fails with BCHTTP_TIMED_OUT, however
  // the server trickles its bytes. 0 (the default): no such limit.
  void SetDeadline(uint32_t ms);
  void SetCallback(BCHTTPCALLBACK callback, void* user);
  // Requests go through the HTTP proxy at host and port; an empty host:
  // the environment's proxy setting (http_proxy, no_proxy). 0, with no
  // proxy set, for a host that is no plain host name or address.
  BOOL SetProxy(GXCSTR host, uint16_t port);
  // The agent text of the requests; null or empty keeps the client's own.
  void SetAgent(const char* agent);
  // The proxy of the requests: null (the default) takes the environment's
  // (http_proxy, no_proxy); an empty text connects directly whatever the
  // environment says; "host:port" (or a host alone, port 80) goes through
  // that HTTP proxy. A host that is not a plain host name or address fails
  // the request as one that cannot be opened.
  void SetProxy(GXCSTR proxy);
  // The result code of the last request (BCHTTP_*).
  int32_t GetResultCode() const { return result_; }

  // Downloads http://server:port<object> into localPath (null: the object
  // is received and dropped). 1 when it was received whole with status 200;
  // else 0 and the result code. A status other than 200 creates no file; a
  // failed or cancelled download leaves what it wrote.
  BOOL Get(GXCSTR server, GXCSTR object, uint16_t port, GXCSTR localPath);
  // Sends localPath as the multipart form field fieldName. 1 when the file
  // was sent whole and the request completed (the answer's status is not
  // examined); else 0 and the result code.
  BOOL Post(GXCSTR server, GXCSTR object, uint16_t port, GXCSTR fieldName, GXCSTR localPath);

  // Splits an address into its host and its path (with the query), escape
  // sequences decoded, and its port (the scheme's default when none is
  // given). The outs are emptied first; non-zero when the address could be
  // split and both parts fit their buffers (sizes in characters).
  static BOOL CrackURL(GXCSTR url, GXSTR server, uint32_t serverSize, GXSTR object,
                       uint32_t objectSize, uint16_t* port);
  // Copies the text's UTF-8 form into out, every byte of 0x80 or above as a
  // percent sign and two upper-case hexadecimal digits. 1 on success; 0 when
  // the text is empty, its UTF-8 form exceeds 1024 bytes, or out (size in
  // characters, terminator included) is too small.
  static BOOL EscapeURL(GXCSTR text, GXSTR out, uint32_t size);

  // Dial-up questions. There are no dial-up connections and no autodial
  // here: each returns 0 with the flag 0.
  static DWORD RasConnected(BOOL* connected);
  static DWORD CheckEnableAutodial(BOOL* enabled);
  static DWORD CheckNoNetAutodial(BOOL* enabled);

 private:
  uint32_t timeout_;
  uint32_t replyTimeout_ = 0;
  uint32_t deadline_ = 0;
  std::string agent_;
  bool proxySet_ = false;
  std::u16string proxy_;
  BCHTTPCALLBACK callback_;
  void* user_;
  int32_t result_;
};
