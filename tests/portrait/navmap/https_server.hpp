#pragma once
// A small HTTPS server on loopback for the fetch tests: a fresh self-signed certificate
// for 127.0.0.1 (written to a PEM file the client trusts for the test only), one thread
// that serves one connection at a time, and canned replies by path.
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace pelion::test {

struct Reply {
  // NoLength: half the body without a Content-Length, then a clean close, which a client
  // cannot tell from a whole reply.
  enum class Mode { Whole, CutShort, Stall, NoLength };
  int status = 200;
  std::string body;
  Mode mode = Mode::Whole;
};

struct Request {
  std::string path, user_agent;
};

class HttpsServer {
 public:
  HttpsServer(std::map<std::string, Reply> replies, const std::filesystem::path& cert_file)
      : replies_(std::move(replies)), ca_file_(cert_file.string()) {
    std::signal(SIGPIPE, SIG_IGN);   // a client that hung up must not end the test
    make_identity();
    listen_on_loopback();
    thread_ = std::thread([this] { serve(); });
  }
  ~HttpsServer() {
    stop_ = true;
    thread_.join();
    ::close(listen_fd_);
  }
  std::string base_url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }
  const std::string& ca_file() const { return ca_file_; }
  std::vector<Request> requests() const {
    std::lock_guard lock(mu_);
    return requests_;
  }

 private:
  struct Del {
    void operator()(SSL_CTX* p) const { SSL_CTX_free(p); }
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(SSL* p) const { SSL_free(p); }
  };

  static void add_ext(X509* x, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    X509_EXTENSION* ex = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ex) throw std::runtime_error("certificate extension");
    X509_add_ext(x, ex, -1);
    X509_EXTENSION_free(ex);
  }

  void make_identity() {
    std::unique_ptr<EVP_PKEY, Del> key(EVP_EC_gen("P-256"));
    std::unique_ptr<X509, Del> x(X509_new());
    X509_set_version(x.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(x.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x.get()), 86400);
    X509_set_pubkey(x.get(), key.get());
    X509_NAME* name = X509_get_subject_name(x.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                               -1, 0);
    X509_set_issuer_name(x.get(), name);
    add_ext(x.get(), NID_basic_constraints, "critical,CA:TRUE");
    add_ext(x.get(), NID_key_usage, "critical,keyCertSign,digitalSignature");
    add_ext(x.get(), NID_subject_key_identifier, "hash");
    add_ext(x.get(), NID_subject_alt_name, "IP:127.0.0.1");
    if (!X509_sign(x.get(), key.get(), EVP_sha256())) throw std::runtime_error("certificate signing");
    FILE* f = std::fopen(ca_file_.c_str(), "w");
    if (!f) throw std::runtime_error("certificate file");
    PEM_write_X509(f, x.get());
    std::fclose(f);
    ctx_.reset(SSL_CTX_new(TLS_server_method()));
    SSL_CTX_use_certificate(ctx_.get(), x.get());
    SSL_CTX_use_PrivateKey(ctx_.get(), key.get());
  }

  void listen_on_loopback() {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_fd_, 8) != 0)
      throw std::runtime_error("listen");
    socklen_t len = sizeof a;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }

  void serve() {
    while (!stop_) {
      pollfd p{listen_fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int fd = ::accept(listen_fd_, nullptr, nullptr);
      if (fd < 0) continue;
      timeval tv{5, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      handle(fd);
      ::close(fd);
    }
  }

  static std::string header_value(const std::string& head, const std::string& name) {
    const size_t at = head.find("\r\n" + name + ": ");
    if (at == std::string::npos) return {};
    const size_t from = at + name.size() + 4;
    return head.substr(from, head.find("\r\n", from) - from);
  }

  void handle(int fd) {
    std::unique_ptr<SSL, Del> ssl(SSL_new(ctx_.get()));
    SSL_set_fd(ssl.get(), fd);
    if (SSL_accept(ssl.get()) <= 0) return;
    std::string head;
    char buf[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      const int n = SSL_read(ssl.get(), buf, sizeof buf);
      if (n <= 0) return;
      head.append(buf, size_t(n));
    }
    Request req;
    const size_t sp = head.find(' ');
    req.path = head.substr(sp + 1, head.find(' ', sp + 1) - sp - 1);
    req.user_agent = header_value(head, "User-Agent");
    {
      std::lock_guard lock(mu_);
      requests_.push_back(req);
    }
    const auto it = replies_.find(req.path);
    const Reply r = it == replies_.end() ? Reply{404, "not here"} : it->second;
    const std::string length =
        r.mode == Reply::Mode::NoLength ? "" : "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
    const std::string out =
        "HTTP/1.1 " + std::to_string(r.status) + " X\r\n" + length + "Connection: close\r\n\r\n";
    const std::string body = r.mode == Reply::Mode::Whole ? r.body : r.body.substr(0, r.body.size() / 2);
    SSL_write(ssl.get(), (out + body).data(), int(out.size() + body.size()));
    if (r.mode == Reply::Mode::Stall) {
      // Hold the connection until the client gives up (or the test ends).
      while (!stop_) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10) > 0 && SSL_read(ssl.get(), buf, sizeof buf) <= 0) return;
      }
      return;
    }
    if (r.mode == Reply::Mode::Whole || r.mode == Reply::Mode::NoLength) SSL_shutdown(ssl.get());
    // A cut-short reply just drops the connection, as a failing network would.
  }

  std::map<std::string, Reply> replies_;
  std::string ca_file_;
  std::unique_ptr<SSL_CTX, Del> ctx_;
  int listen_fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mu_;
  std::vector<Request> requests_;
};

// A loopback port with nothing listening on it.
inline uint16_t closed_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

}  // namespace pelion::test
