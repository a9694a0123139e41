#pragma once
// The application object and prompts of a desktop test program (QtTestMain.cpp): every test
// runs inside a GuardedApplication on the offscreen platform, whose error boxes land in
// TestPrompts().

#include "desktop/ScriptedPrompts.h"

platform::desktop::ScriptedPrompts& TestPrompts();
