#pragma once
// PostgreSQL servers for the fleet tests: the shared private cluster that CTest starts
// before them (KELMAR_PG_DIR; started here when a test runs on its own), clusters of a
// test's own for the tests that stop a server, and a fresh central database per test
// with the schema and a mirror login of its own whose password is in a password file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "fleet/migrator.h"
#include "fleet/pg_connection.h"

namespace kelmar::test {

inline std::string randomTag() {
    std::random_device device;
    static const char* kHex = "0123456789abcdef";
    std::string tag;
    for (int i = 0; i < 10; ++i) tag += kHex[device() % 16];
    return tag;
}

class PgServer {
public:
    /// The cluster the whole run shares.
    static PgServer shared() {
        PgServer server(KELMAR_PG_DIR, false);
        if (!std::filesystem::exists(server.dir_ / "env")) server.start();
        server.readEnv();
        return server;
    }
    /// A cluster of the caller's own, stopped and removed with the object.
    static PgServer own() {
        std::string pattern = "/tmp/kelmar-pg-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        std::filesystem::permissions(pattern, std::filesystem::perms(0755));
        PgServer server(pattern, true);
        server.start();
        server.readEnv();
        return server;
    }
    PgServer(PgServer&& other) noexcept : dir_(std::move(other.dir_)), port_(other.port_), owned_(other.owned_) {
        other.owned_ = false;
    }
    ~PgServer() {
        if (!owned_) return;
        stop();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    void start() {
        const std::string command = "bash " + std::string(KELMAR_PG_SCRIPT) + " start " + dir_.string() +
                                    (port_.empty() ? "" : " " + port_) + " >/dev/null";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("cannot start PostgreSQL in " + dir_.string());
    }
    void stop() {
        const std::string command = "bash " + std::string(KELMAR_PG_SCRIPT) + " stop " + dir_.string() + " >/dev/null";
        (void)std::system(command.c_str());
    }

    const std::string& port() const { return port_; }
    const std::filesystem::path& dir() const { return dir_; }
    /// The superuser over the Unix socket (no password).
    std::string superConninfo(const std::string& database = "postgres") const {
        return "host=" + dir_.string() + " port=" + port_ + " user=postgres dbname=" + database;
    }

private:
    PgServer(std::filesystem::path dir, bool owned) : dir_(std::move(dir)), owned_(owned) {}
    void readEnv() {
        std::ifstream in(dir_ / "env");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("PGPORT=", 0) == 0) port_ = line.substr(7);
        }
        if (port_.empty()) throw std::runtime_error("no port in " + (dir_ / "env").string());
    }
    std::filesystem::path dir_;
    std::string port_;
    bool owned_ = false;
};

inline fleet::PgConnection connectOrThrow(const std::string& conninfo) {
    auto c = fleet::PgConnection::connect(conninfo);
    if (!c) throw std::runtime_error(c.error().message);
    return std::move(*c);
}

/// A fresh central database with the schema, and a login of the mirror role.
class CentralDb {
public:
    CentralDb(const PgServer& server, const std::filesystem::path& folder)
        : server_(server), name_("fleet_" + randomTag()), role_("plant_" + randomTag()),
          password_("pw-" + randomTag()), passfile_(folder / "pgpass") {
        auto super = connectOrThrow(server.superConninfo());
        if (auto made = super.exec("CREATE DATABASE " + name_); !made) throw std::runtime_error(made.error().message);
        auto db = connectOrThrow(server.superConninfo(name_));
        // Two test programs may make the cluster's roles at once: one more try settles it.
        auto migrated = fleet::migrate(db);
        if (!migrated) migrated = fleet::migrate(db);
        if (!migrated) throw std::runtime_error(migrated.error().message);
        if (auto role = db.exec("CREATE ROLE " + role_ + " LOGIN PASSWORD '" + password_ + "' IN ROLE kelmar_mirror"); !role)
            throw std::runtime_error(role.error().message);
        std::ofstream(passfile_) << "*:*:*:" << role_ << ":" << password_ << "\n";
        std::filesystem::permissions(passfile_, std::filesystem::perms(0600));
    }

    const std::string& name() const { return name_; }
    const std::string& password() const { return password_; }
    /// How a plant reaches it: TCP with its password from the password file, short timeouts.
    std::string mirrorConninfo(const std::string& port = "", const std::string& database = "",
                               const std::filesystem::path& passfile = {}) const {
        return "host=127.0.0.1 port=" + (port.empty() ? server_.port() : port) +
               " dbname=" + (database.empty() ? name_ : database) + " user=" + role_ +
               " passfile=" + (passfile.empty() ? passfile_ : passfile).string() +
               " connect_timeout=3 tcp_user_timeout=3000 keepalives_idle=1 keepalives_interval=1 keepalives_count=2";
    }
    const std::string& role() const { return role_; }
    fleet::PgConnection super() const { return connectOrThrow(server_.superConninfo(name_)); }
    /// The one value of a query run as the superuser.
    std::string value(const std::string& sql, const std::vector<fleet::PgParam>& params = {}) const {
        auto db = super();
        auto rows = db.exec(sql, params);
        if (!rows) {
            ADD_FAILURE() << sql << ": " << rows.error().message;
            return "";
        }
        return rows->text(0, 0, "NULL");
    }

private:
    const PgServer& server_;
    std::string name_, role_, password_;
    std::filesystem::path passfile_;
};

}  // namespace kelmar::test
