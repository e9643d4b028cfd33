// The real ODBC data sources of the tests: the throwaway PostgreSQL server that
// scripts/odbc-services starts (found through the LUMORA_PG_* variables), the SQLite ODBC
// driver on a scratch database file, and a loopback port where no server listens.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace platform::adodb::testing {

inline constexpr const char* kSqliteOdbcDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
// The PostgreSQL driver as the odbc-postgresql package registers it.
inline constexpr const char* kPostgresDriver = "PostgreSQL Unicode";

struct PostgresServer {
  std::string host, port, database, user, password;
  std::string dsn;  // a data source name holding the credentials; empty when not defined

  // A connection string with the given parts; an empty `password` leaves Pwd out.
  std::string ConnectionString(const std::string& with_password, const std::string& extra = "")
      const {
    std::string text = std::string("Driver={") + kPostgresDriver + "};Server=" + host +
                       ";Port=" + port + ";Database=" + database + ";Uid=" + user;
    if (!with_password.empty()) text += ";Pwd=" + with_password;
    if (!extra.empty()) text += ";" + extra;
    return text;
  }
  std::string ConnectionString() const { return ConnectionString(password); }
};

// The test server, or nothing when the variables are absent.
inline std::optional<PostgresServer> FindPostgresServer() {
  auto get = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value == nullptr ? "" : value);
  };
  PostgresServer server{get("LUMORA_PG_HOST"), get("LUMORA_PG_PORT"), get("LUMORA_PG_DATABASE"),
                        get("LUMORA_PG_USER"), get("LUMORA_PG_PASSWORD"),
                        get("LUMORA_PG_DSN")};
  if (server.host.empty() || server.port.empty() || server.database.empty() ||
      server.user.empty()) {
    return std::nullopt;
  }
  return server;
}

// True when the tests run in CI, where a missing data source is a failure, not a skip.
inline bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

// A fixture whose tests need the PostgreSQL server: in CI a missing server fails the test,
// elsewhere it skips with the way to get one.
class PostgresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::optional<PostgresServer> found = FindPostgresServer();
    if (found) {
      server_ = *found;
      return;
    }
    if (InCi()) {
      FAIL() << "The PostgreSQL test server is missing (LUMORA_PG_* variables are not set); "
                "CI runs the tests through scripts/test, which starts it.";
    }
    GTEST_SKIP() << "No PostgreSQL test server: run the tests through scripts/test, or export "
                    "the output of `bash scripts/odbc-services start`.";
  }

  PostgresServer server_;
};

// A scratch folder for SQLite database files, removed with the object.
class ScratchFolder {
 public:
  ScratchFolder() {
    path_ = std::filesystem::temp_directory_path() /
            ("lumora-odbc-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A loopback TCP port held without listening: connecting to it is refused at once, as with a
// server that is down, and no other program can take the port while the object lives.
class ClosedPort {
 public:
  ClosedPort() {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (socket_ >= 0 && ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      socklen_t length = sizeof address;
      ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
      port_ = ntohs(address.sin_port);
    }
  }
  ~ClosedPort() {
    if (socket_ >= 0) ::close(socket_);
  }
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;

  // 0 when no port could be had.
  int Port() const { return port_; }

 protected:
  int socket_ = -1;
  int port_ = 0;
};

// A loopback port that accepts connections and then never says a word: a server that hangs.
class SilentServer : public ClosedPort {
 public:
  SilentServer() {
    if (port_ != 0 && ::listen(socket_, 8) != 0) port_ = 0;
  }
};

}  // namespace platform::adodb::testing
