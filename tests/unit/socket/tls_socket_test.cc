// TLS on the socket layer against an OpenSSL client on 127.0.0.1, both on
// the test's one thread: operations started before the handshake move
// plaintext after it, a large block survives partial writes, garbage ends
// the connection with WS_TlsFailed, a data connection must resume its
// control connection's session (TLS 1.3 tickets and TLS 1.2), and a close
// asked for during the handshake waits for it and sends close_notify.
#include <fcntl.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdio>
#include <filesystem>

#include "socket/tls_context.h"
#include "socket_fixture.h"

namespace tovrik::testing {
namespace {

// A self-signed certificate and key written to a temporary directory.
std::shared_ptr<TlsContext> MakeContext() {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tovrik_tls_test";
  std::filesystem::create_directories(dir);
  const std::string cert = (dir / "c.pem").string(), key = (dir / "k.pem").string();
  EVP_PKEY* pkey = EVP_EC_gen("P-256");
  X509* x = X509_new();
  ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
  X509_gmtime_adj(X509_getm_notBefore(x), 0);
  X509_gmtime_adj(X509_getm_notAfter(x), 3600);
  X509_set_pubkey(x, pkey);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(x), "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
  X509_set_issuer_name(x, X509_get_subject_name(x));
  X509_sign(x, pkey, EVP_sha256());
  FILE* f = std::fopen(cert.c_str(), "w");
  PEM_write_X509(f, x);
  std::fclose(f);
  f = std::fopen(key.c_str(), "w");
  PEM_write_PrivateKey(f, pkey, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(f);
  X509_free(x);
  EVP_PKEY_free(pkey);
  std::string error;
  std::shared_ptr<TlsContext> context = TlsContext::Load(cert, key, &error);
  EXPECT_TRUE(context) << error;
  return context;
}

// The client end over a non-blocking peer descriptor.
class TlsPeer {
 public:
  TlsPeer(int fd, int max_version, SSL_SESSION* resume) : fd_(fd) {
    ctx_ = SSL_CTX_new(TLS_client_method());
    if (max_version) SSL_CTX_set_max_proto_version(ctx_, max_version);
    ssl_ = SSL_new(ctx_);
    SSL_set_fd(ssl_, fd);
    if (resume) SSL_set_session(ssl_, resume);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  ~TlsPeer() {
    SSL_free(ssl_);
    SSL_CTX_free(ctx_);
    ::close(fd_);
  }
  SSL* ssl() { return ssl_; }

 private:
  int fd_;
  SSL_CTX* ctx_;
  SSL* ssl_;
};

class TlsSocketTest : public SocketTest {
 protected:
  // Repeats `step` (an SSL call) while the loop runs, until it succeeds,
  // fails for good, or about two seconds pass. Returns its last result.
  int Drive(const std::function<int()>& step, SSL* ssl) {
    int r = 0;
    PumpUntil([&] {
      ERR_clear_error();
      r = step();
      if (r > 0) return true;
      int e = SSL_get_error(ssl, r);
      return e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE;
    });
    return r;
  }
  bool Connect(TlsPeer& peer) {
    return Drive([&] { return SSL_connect(peer.ssl()); }, peer.ssl()) == 1;
  }
  // Reads until `want` bytes came or the stream ended.
  std::string Read(TlsPeer& peer, size_t want) {
    std::string out;
    char buf[16384];
    PumpUntil([&] {
      int n;
      while ((n = SSL_read(peer.ssl(), buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
      return out.size() >= want || SSL_get_error(peer.ssl(), n) != SSL_ERROR_WANT_READ;
    });
    return out;
  }
  // The session to resume with, once the server's tickets were read.
  SSL_SESSION* SessionOf(TlsPeer& peer) {
    char byte;
    PumpUntil([&] {
      SSL_read(peer.ssl(), &byte, 1);
      SSL_SESSION* s = SSL_get0_session(peer.ssl());
      return s && SSL_SESSION_is_resumable(s);
    });
    return SSL_get1_session(peer.ssl());
  }

  std::shared_ptr<TlsContext> context_ = MakeContext();
};

TEST_F(TlsSocketTest, OperationsStartedBeforeTheHandshakeMovePlaintextAfterIt) {
  int fd = -1;
  RWinSocket& server = AcceptedServer(&fd);
  ASSERT_EQ(WS_OK, server.StartTls(context_));
  char in[5] = {};
  ASSERT_EQ(WS_OK, server.ReceiveBlock(in, sizeof in));
  // Large enough for many records and writes the socket does not take at once.
  std::string big(3 * 1024 * 1024 + 7, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 4096);
  ASSERT_EQ(WS_OK, server.SendBlock(big.data(), static_cast<int64_t>(big.size())));
  TlsPeer peer(fd, 0, nullptr);
  ASSERT_TRUE(Connect(peer));
  EXPECT_EQ(big, Read(peer, big.size()));
  EXPECT_TRUE(PumpUntil([&] { return HasNotice(server, WS_OP_SEND, WS_OK); }));
  ASSERT_EQ(5, SSL_write(peer.ssl(), "hello", 5));
  EXPECT_TRUE(PumpUntil([&] { return HasNotice(server, WS_OP_RECEIVE, WS_OK); }));
  EXPECT_EQ(std::string(in, 5), "hello");
  // A TLS connection never hands a file to the kernel's zero-copy send.
  EXPECT_EQ(WS_WrongType, server.SendFileBlock(0, 0, 1));
}

TEST_F(TlsSocketTest, GarbageInsteadOfARecordEndsTheConnection) {
  int fd = -1;
  RWinSocket& server = AcceptedServer(&fd);
  ASSERT_EQ(WS_OK, server.StartTls(context_));
  char line[64];
  ASSERT_EQ(WS_OK, server.ReceiveBlock(line, sizeof line));
  PeerSend(fd, "GET / HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_TRUE(PumpUntil([&] { return HasNotice(server, WS_OP_CLOSE, WS_TlsFailed); }));
  EXPECT_TRUE(HasNotice(server, WS_OP_RECEIVE, WS_TlsFailed));
  EXPECT_NE(server.TlsFailure().find("TLS handshake: "), std::string::npos) << server.TlsFailure();
  ::close(fd);
}

TEST_F(TlsSocketTest, ADataConnectionMustResumeItsControlConnectionsSession) {
  struct Case {
    const char* name;
    int max_version;  // 0: TLS 1.3
    bool resume;      // the data connection offers the control session
    bool must_resume;
    bool served;
  };
  const Case cases[] = {
      {"TLS 1.3 ticket resumed", 0, true, true, true},
      {"TLS 1.2 resumed", TLS1_2_VERSION, true, true, true},
      {"TLS 1.3 new session", 0, false, true, false},
      {"TLS 1.2 new session", TLS1_2_VERSION, false, true, false},
      {"new session, reuse off", 0, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner.notices.clear();
    int control_fd = -1;
    RWinSocket& control = AcceptedServer(&control_fd);
    ASSERT_EQ(WS_OK, control.StartTls(context_));
    char unused[1];
    ASSERT_EQ(WS_OK, control.ReceiveBlock(unused, 1));
    TlsPeer control_peer(control_fd, c.max_version, nullptr);
    ASSERT_TRUE(Connect(control_peer));
    SSL_SESSION* session = SessionOf(control_peer);
    ASSERT_NE(session, nullptr);

    RWinSocket data(owner_window, kNotifyMsg);
    int data_fd = ConnectPeer(*listener_, data);
    ASSERT_EQ(WS_OK, data.StartTls(context_, &control, c.must_resume));
    const char text[] = "payload";
    ASSERT_EQ(WS_OK, data.SendBlock(text, 7));
    TlsPeer data_peer(data_fd, c.max_version, c.resume ? session : nullptr);
    Connect(data_peer);  // TLS 1.3: the client finishes before the server checks
    if (c.served) {
      EXPECT_EQ("payload", Read(data_peer, 7));
      EXPECT_EQ(c.resume, SSL_session_reused(data_peer.ssl()) == 1);
    } else {
      EXPECT_TRUE(PumpUntil([&] { return HasNotice(data, WS_OP_CLOSE, WS_TlsFailed); }));
      EXPECT_EQ("TLS session of the control connection not resumed", data.TlsFailure());
    }
    SSL_SESSION_free(session);
  }
}

TEST_F(TlsSocketTest, ACloseDuringTheHandshakeWaitsForItAndSendsCloseNotify) {
  int fd = -1;
  RWinSocket& server = AcceptedServer(&fd);
  ASSERT_EQ(WS_OK, server.StartTls(context_));
  server.DisconnectHost(0);  // an empty listing: nothing to send
  EXPECT_FALSE(HasNotice(server, WS_OP_CLOSE, WS_SoftClose));
  TlsPeer peer(fd, 0, nullptr);
  ASSERT_TRUE(Connect(peer));
  char byte;
  EXPECT_EQ(0, Drive([&] { return SSL_read(peer.ssl(), &byte, 1); }, peer.ssl()));
  EXPECT_EQ(SSL_ERROR_ZERO_RETURN, SSL_get_error(peer.ssl(), 0));  // close_notify came
  EXPECT_TRUE(PumpUntil([&] { return HasNotice(server, WS_OP_CLOSE, WS_SoftClose); }));
}

}  // namespace
}  // namespace tovrik::testing
