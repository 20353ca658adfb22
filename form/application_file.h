// The application record's file, APPLY.KOV in the current directory, and the one
// record the program keeps in memory for the whole run.
#pragma once

#include "form/application_record.h"

namespace form {

// The applicant's answers: all zero at start, filled by the load and by the form entry.
extern ApplicationRecord Application;

// Opens APPLY.KOV and reads its first record; a missing or unopenable file leaves the
// record empty with no error, a file shorter than a record ends the program (code 100).
void LoadApplication();
// Creates APPLY.KOV anew (the earlier handle released first); the earlier file stays whole
// until the new record is committed, so a failed or interrupted save never loses it.
// Failures stay pending.
void CreateApplicationFile();
// Writes the record and commits it to disk, which puts the new file in place; then CheckIO.
void SaveApplication();

}  // namespace form
