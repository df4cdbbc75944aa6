// End-to-end harness: runs a real build of the program on an Xvfb of its own
// and judges it by real input and real screen pixels.
//
//   e2e::StreicherSession session;             // Xvfb, patterned root, program, painted window
//   session.ClickSauron();                     // XTest press and release on the button
//   auto shot = session.WaitForChange(session.BeforeLaunch());
//   EXPECT_TRUE(e2e::IsOneDisc(e2e::CompareForDisc(session.BeforeLaunch(), shot),
//                              e2e::LaunchArea(session.Primary())));
//
// The program under test is a command line: STREICHER_E2E_PROGRAM (for example
// "wine build-win64/streicher.exe"), else the native build. SessionOptions
// add monitors, X resources or a window manager. The pieces (XvfbServer,
// XConnection, Grab, Input, Windows, WindowIcon, DiscCheck) work on their own as well.
#pragma once

#include "harness/ChildProcess.h"
#include "harness/DiscCheck.h"
#include "harness/ForeignResources.h"
#include "harness/Geometry.h"
#include "harness/Input.h"
#include "harness/Monitors.h"
#include "harness/ProgramUnderTest.h"
#include "harness/RequestLog.h"
#include "harness/RootPattern.h"
#include "harness/Screenshot.h"
#include "harness/StreicherSession.h"
#include "harness/WindowIcon.h"
#include "harness/WinePrefix.h"
#include "harness/Windows.h"
#include "harness/XConnection.h"
#include "harness/XephyrServer.h"
#include "harness/XvfbServer.h"
