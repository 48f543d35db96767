#pragma once
// The fleet site file "fleet.conf" in the data folder: where the central database is
// and who this plant is there. One "key = value" per line, '#' starts a comment:
//
//   conninfo = host=fleet.example.com port=5432 dbname=fleet user=plant_sejong sslmode=verify-full
//   code = SEJONG1
//   name = 세종 1공장
//   alarm_minutes = 10
//
// The password is never in this file: libpq takes it from the password file
// (~/.pgpass, or the file PGPASSFILE or passfile= names) or from PGPASSWORD.
#include <chrono>
#include <filesystem>
#include <string>

#include "core/result.h"

namespace kelmar {

struct FleetSite {
    std::string conninfo;
    std::string code;  // the plant's code in the central database
    std::string name;  // its name there (the code when not given)
    // How long the mirror may fail before the operator is told on the alarm line.
    std::chrono::seconds alarmDelay{600};
};

/// Reads the site file. A missing conninfo or code, an unknown key, a delay that is not a
/// number of minutes, or a connection string that does not parse or holds a password is
/// refused with one line saying which.
Result<FleetSite> readFleetSite(const std::filesystem::path& file);

/// The installation id of a data folder ("fleet.id"), made once (random, 32 hex digits)
/// and kept; the central database knows a plant code by it.
Result<std::string> installationId(const std::filesystem::path& dataFolder);

}  // namespace kelmar
