// The accounts of the project's local content that the local server set's
// tests sign in as.
#pragma once

namespace seeded {

constexpr const char* kStudent = "100001";  // Mia Chen
constexpr const char* kTeacher = "200001";  // Daniel Brooks, holds course 300001
// The student's phone (she signs in with it) and IM tiny id.
constexpr const char* kStudentPhone = "13800000001";
constexpr unsigned long long kStudentTinyId = 1100001;

}  // namespace seeded
