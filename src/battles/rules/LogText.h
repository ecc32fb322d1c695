#pragma once
// Battle log lines are fixed English templates whose capital words (UNIT, TARGET, VAL, DMG, NICK,
// ATTR, ENEMY) stand for names and numbers. They are filled in one pass: a value is inserted as it
// stands and never read again, so a hero named "TARGET" stays "TARGET". The colour marker sign
// "%" is dropped from names, so a name can never switch a colour on in the log view.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv::battle {

using LogValues = std::vector<std::pair<std::string_view, std::string>>;

std::string fillLog(std::string_view tmpl, const LogValues& values);

// A name as it may stand inside a log line or floating text.
std::string plainName(std::string_view name);

} // namespace kv::battle
