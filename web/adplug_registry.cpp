// The two members of AdPlug's CAdPlug that the HSC player and the version line use. Its
// own adplug.cpp defines them beside the table of every player it knows, which would link
// every format's player into the page.
#include <adplug/adplug.h>
#include <adplug/version.h>

CAdPlugDatabase* CAdPlug::database = nullptr;

std::string CAdPlug::get_version() { return ADPLUG_VERSION; }
