// The inbox side: a checked record delivered into the inbox as a call delivers one, once
// the inbox has room (its quota of files, free space) and the minute's cap allows.
#pragma once
#include <string>

#include "receiver/judge.h"
#include "receiver/settings.h"

namespace receiver {

// 201 with the record in the inbox, or 429, 507 or 500 (the log says why).
Outcome Store(const Settings& settings, const std::string& record);

}  // namespace receiver
