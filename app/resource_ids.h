// Identifiers of the resources in orbcat.rc, shared by the resource file and the C++ that loads
// them. Plain defines: the resource compiler reads this file too.
#pragma once

#define IDI_ORBCAT 1  // the application icon: an asteroid
