#pragma once
// What the server's route handlers share (server.cpp, server_handlers.cpp).
#include <httplib.h>

#include <optional>
#include <regex>
#include <string>

#include "fleet-server/auth.h"
#include "fleet-server/pages.h"
#include "fleet-server/pg.h"
#include "fleet-server/server.h"

namespace kelmar::fleet_server {

std::string jsonText(const std::string& s);

struct DashboardServer::Ctx {
    const httplib::Request& req;
    httplib::Response& res;
    std::smatch match;
    std::string path;
    std::optional<User> user;
    std::string token;
    bool livePart = false;

    void page(int status, const std::string& title, const std::string& main);
    void json(int status, const std::string& body);
    bool wantsJson() const { return path.rfind("/api/", 0) == 0 || path.rfind("/report/", 0) == 0; }
    void refuse(int status, const std::string& heading, const std::string& text);
    void databaseDown();
    /// The day asked for (?date=yyyy-mm-dd) or today's; nullopt after answering.
    std::optional<std::string> day(PgConnection& conn);
};

}  // namespace kelmar::fleet_server
