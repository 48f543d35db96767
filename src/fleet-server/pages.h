#pragma once
// The dashboard's HTML: Korean captions as on the plant's screens, numbers through the
// plant's own formats (core/format.h), charts as SVG drawn here. Every page keeps its
// live part in <main id="live">, which the page's script swaps for a fresh copy when the
// central database changes, so nothing reloads.
#include <string>

#include "fleet-server/auth.h"
#include "fleet-server/fleet_data.h"

namespace kelmar::fleet_server {

inline constexpr const char* kDatabaseDown = "중앙 데이터베이스에 연결할 수 없습니다";

/// A whole page around `main` (the live part). `user` null: no menu (login page).
std::string pageShell(const std::string& title, const User* user, const std::string& main);

std::string loginMain(const std::string& message, const std::string& name);
std::string overviewMain(const Overview& overview);
std::string plantMain(const PlantPage& page, bool company);
/// The live part while the central database cannot be reached.
std::string databaseDownMain();
/// A refusal or error ("403", "권한이 없습니다" ...).
std::string messageMain(const std::string& heading, const std::string& text);

/// A path segment with everything but A-Z a-z 0-9 - _ . percent-encoded.
std::string urlPart(const std::string& s);

/// The page script (served as /static/app.js) and style sheet (/static/style.css).
const std::string& appScript();
const std::string& styleSheet();

/// The lag of a plant's mirror as shown: "최신", "지연 5분 · 대기 3건", "연결 기록 없음".
std::string mirrorText(const PlantToday& plant, bool* current);

}  // namespace kelmar::fleet_server
