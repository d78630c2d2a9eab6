#pragma once

#include <cstdint>
#include <string>

namespace kest {

// Where the recorder publishes its runs: an MQTT broker and the unit's name on it.
struct WitnessSettings {
  std::string host = "localhost";
  int32_t port = 1883;
  bool tls = false;
  std::string ca_file;  // TLS: the authority that signed the broker's certificate
  std::string user;
  std::string password;
  std::string unit;
  bool enabled = false;

  bool operator==(const WitnessSettings&) const = default;
};

class Settings;

// The settings of the "Трансляция" dialog, group "Witness" of the user's settings
// file (the password with them: that file is the user's alone).
WitnessSettings LoadWitnessSettings(const Settings& settings);
void SaveWitnessSettings(Settings& settings, const WitnessSettings& witness);

// Why `unit` cannot name a unit (empty, too long, or holding "/", "#" or "+", which
// MQTT topics reserve), or "" when it can. The same rule holds for run names.
std::string UnitNameProblem(const std::string& unit);
// Why the settings cannot be used, or "".
std::string SettingsProblem(const WitnessSettings& settings);

// "mqtt://USER:PASS@HOST:PORT/UNIT" or "mqtts://..." (TLS, port 8883 unless given);
// user, password and port may be left out. Percent escapes (%40 for "@") are
// decoded in the user and password. Raises EWitnessError with the reason.
WitnessSettings ParseWitnessUrl(const std::string& url);

// Topic names under kest/UNIT/.
std::string UnitTopic(const std::string& unit);                         // "kest/UNIT/"
std::string RunTopic(const std::string& unit, const std::string& run);  // "kest/UNIT/RUN/"

}  // namespace kest
