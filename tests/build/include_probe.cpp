// Includes the one header FORBIDDEN_HEADER names: compiled by the include-rule tests, which
// expect the compiler not to find it.
#include FORBIDDEN_HEADER
