// The exception system: type names, checks, the fault translator, thrown
// message strings, the crash record and the reports without an engine.
#include <csignal>

#include "ctesser.h"
#include "platform/process/tsr_process.h"
#include "spine_fixture.h"

namespace {

using spine::TempDirTest;

TEST(EHSException, TypeNames)
{
    // Types 0 to 6 have their own names; 7, 9 and -1 lie outside that range on both sides and all
    // get the shared "Undefined type!" text.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "Unknown."}, {1, "General."},           {2, "Game."},           {3, "Win32."},
        {4, "Lua."},     {5, "Lua glue function."}, {6, "In-script."},      {7, "Undefined type!"},
        {9, "Undefined type!"}, {-1, "Undefined type!"},
    };
    for (const auto& [type, name] : cases) {
        EXPECT_STREQ(CEHSException::TypeName(type), name) << type;
        // The member name must agree with the static lookup for the same type, even for an
        // exception with empty description and file.
        EXPECT_STREQ(CEHSException(type, 0, "", "", 0).GetTypeName(), name) << type;
    }
}

TEST(EHSException, CheckThrowsWithCodeZeroAndSourcePosition)
{
    // The check stands two lines below, and the exception must carry that line and this __FILE__,
    // so the macro records the position where it is written.
    const int expectedLine = __LINE__ + 2;
    try {
        EHS_CHECK(1 + 1 == 3, EHS_GAME, "Invalid level data!");
        FAIL() << "no throw";
    } catch (const CEHSException& e) {
        EXPECT_EQ(e.GetType(), EHS_GAME);
        EXPECT_EQ(e.GetCode(), 0);
        EXPECT_EQ(e.GetDescription(), "Invalid level data!");
        EXPECT_EQ(e.GetFile(), __FILE__);
        EXPECT_EQ(e.GetLine(), expectedLine);
    }
    // A true condition throws nothing.
    EXPECT_NO_THROW(EHS_CHECK(true, EHS_GAME, "never"));
}

TEST(EHSException, AssertIsGeneralWithFixedText)
{
    const int* engine = nullptr;
    try {
        // EHS_ASSERT takes no message, so the description is fixed text and the type is General
        // whatever the expression was.
        EHS_ASSERT(engine != nullptr);
        FAIL() << "no throw";
    } catch (const CEHSException& e) {
        EXPECT_EQ(e.GetType(), EHS_GENERAL);
        EXPECT_EQ(e.GetCode(), 0);
        EXPECT_EQ(e.GetDescription(), "EHS Assertion failed.");
    }
}

TEST(EHSException, CheckpointIsTwoStores)
{
    // Both values are read back exactly as stored, with nothing derived from them.
    SetCheckpoint(1023, 77);
    EXPECT_EQ(GetCheckpointFileID(), 1023);
    EXPECT_EQ(GetCheckpointLine(), 77);
}

TEST(EHSTranslator, KnownCodesBecomeWin32Exceptions)
{
    const std::pair<uint32_t, const char*> cases[] = {
        {0xC0000005u, "Access violation."},
        {0xC0000094u, "Divide by zero (int)."},
        {0x80000002u, "Data type misalingment."},
        {0xC00000FDu, "Stack overflow."},
        {0xC0000092u, "Stack overflow or underflow (float)."},
        {0xC0000096u,
         "The thread tried to execute an instruction whose operation is not allowed in the current machine mode."},
    };
    for (const auto& [code, description] : cases) {
        try {
            // Called directly with no context pointer, outside any real fault; the known codes
            // throw regardless.
            TranslateStructuredException(code, nullptr);
            ADD_FAILURE() << "no throw for " << code;
        } catch (const CEHSException& e) {
            EXPECT_EQ(e.GetType(), EHS_WIN32);
            // The code is stored as int32_t, so it is cast back before comparing.
            EXPECT_EQ(static_cast<uint32_t>(e.GetCode()), code);
            EXPECT_EQ(e.GetDescription(), description);
            EXPECT_EQ(e.GetFile(), "");
            EXPECT_EQ(e.GetLine(), 0);
        }
    }
    // 0xC0000005 is 3221225477; as a signed 32-bit value that is 3221225477 - 4294967296 =
    // -1073741819, the number the reports print.
    EXPECT_EQ(static_cast<int32_t>(0xC0000005u), -1073741819);
}

TEST(EHSTranslator, UnknownCodesReturnWithoutThrowing)
{
    // Codes outside the table, including 0 and one past the stack-overflow code, return normally
    // so the caller can carry on.
    for (uint32_t code : {0u, 0xC0000001u, 0xE06D7363u, 0xC00000FEu})
        EXPECT_NO_THROW(TranslateStructuredException(code, nullptr)) << code;
}

TEST(EHSTranslator, SignalsMapToWindowsCodes)
{
    // siCode is the signal's sub-code; nearStack says the fault address lies near the stack, which
    // turns a SEGV_MAPERR into a stack overflow.
    struct Case {
        int signo;
        int siCode;
        bool nearStack;
        uint32_t code;
    };
    // An unknown sub-code such as 999, or a signal that is not a fault such as SIGINT, yields 0,
    // meaning no fault code.
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, false, tsr::FAULT_ACCESS_VIOLATION},
        {SIGSEGV, SEGV_ACCERR, false, tsr::FAULT_ACCESS_VIOLATION},
        {SIGSEGV, SEGV_MAPERR, true, tsr::FAULT_STACK_OVERFLOW},
        {SIGFPE, FPE_INTDIV, false, tsr::FAULT_INT_DIVIDE_BY_ZERO},
        {SIGFPE, FPE_INTOVF, false, tsr::FAULT_INT_OVERFLOW},
        {SIGFPE, FPE_FLTDIV, false, tsr::FAULT_FLT_DIVIDE_BY_ZERO},
        {SIGFPE, FPE_FLTINV, false, tsr::FAULT_FLT_INVALID_OPERATION},
        {SIGFPE, FPE_FLTOVF, false, tsr::FAULT_FLT_OVERFLOW},
        {SIGFPE, FPE_FLTUND, false, tsr::FAULT_FLT_UNDERFLOW},
        {SIGFPE, FPE_FLTRES, false, tsr::FAULT_FLT_INEXACT_RESULT},
        {SIGFPE, FPE_FLTSUB, false, tsr::FAULT_ARRAY_BOUNDS_EXCEEDED},
        {SIGFPE, 999, false, 0},
        {SIGBUS, BUS_ADRALN, false, tsr::FAULT_DATATYPE_MISALIGNMENT},
        {SIGBUS, BUS_ADRERR, false, tsr::FAULT_IN_PAGE_ERROR},
        {SIGILL, ILL_ILLOPN, false, tsr::FAULT_ILLEGAL_INSTRUCTION},
        {SIGILL, ILL_PRVOPC, false, tsr::FAULT_PRIV_INSTRUCTION},
        {SIGTRAP, TRAP_BRKPT, false, tsr::FAULT_BREAKPOINT},
        {SIGTRAP, TRAP_TRACE, false, tsr::FAULT_SINGLE_STEP},
        {SIGINT, 1, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tsr::FaultCodeFromSignal(c.signo, c.siCode, c.nearStack), c.code)
            << "signal " << c.signo << " code " << c.siCode;
        // Every code the signals give has a description.
        if (c.code) {
            // Only non-zero codes are looked up, since 0 stands for no fault.
            EXPECT_NE(EHSFaultDescription(c.code), nullptr) << c.code;
        }
    }
}

// In this process, with the translator installed: a real fault arrives as
// CEHSException where it is caught, and a second fault later is seen too.
int* volatile g_null = nullptr;
// These globals belong to this file's anonymous namespace and are apart from the crash-test
// program's.
volatile int g_zero = 0;
volatile int g_sink = 0;

// The division by zero is the point: the sanitizer's check of it is off
// here, so that the processor's fault happens.
__attribute__((noinline, no_sanitize("integer-divide-by-zero"))) int DivideOnPurpose(int value)
{
    return value / g_zero;
}

// Likewise the write through a null pointer.
__attribute__((noinline, no_sanitize("null"))) void WriteThroughNullOnPurpose(int value)
{
    *g_null = value;
}

TEST(EHSTranslator, RealFaultsArriveAsExceptions)
{
    // With the translator installed, the engine's signal handler hands each fault to
    // TranslateStructuredException, whose throw leaves the faulting function as a C++ exception.
    tsr::InstallFaultTranslator(TranslateStructuredException);
    // The second round repeats both faults, so the handler must still be in place after the first
    // one ended in a throw.
    for (int round = 0; round < 2; ++round) {
        try {
            WriteThroughNullOnPurpose(5);
            ADD_FAILURE() << "no fault";
        } catch (const CEHSException& e) {
            EXPECT_EQ(e.GetType(), EHS_WIN32);
            // The access-violation code in signed form, as traced in the test above.
            EXPECT_EQ(e.GetCode(), -1073741819);
            EXPECT_EQ(e.GetDescription(), "Access violation.");
        }
        try {
            g_sink = DivideOnPurpose(7);
            ADD_FAILURE() << "no fault";
        } catch (const CEHSException& e) {
            EXPECT_EQ(static_cast<uint32_t>(e.GetCode()), 0xC0000094u);
            EXPECT_EQ(e.GetDescription(), "Divide by zero (int).");
        }
    }
}

TEST(EHSThrowMessage, RuntimeTextIsValidWhereItIsCaught)
{
    try {
        {
            // path and the concatenated temporary die when this block ends, before the catch runs,
            // so the caught pointer must refer to storage that EHSThrowMessage keeps itself.
            std::string path = ".\\data\\empty.xml";
            EHSThrowMessage("XMLERROR: the file is empty - " + path);
        }
    } catch (const char* text) {
        // Scribble over the heap the temporaries used.
        std::string other(200, 'x');
        // The text must survive the new heap allocation made just before.
        EXPECT_STREQ(text, "XMLERROR: the file is empty - .\\data\\empty.xml");
        return;
    }
    // Reached only if nothing was thrown.
    FAIL() << "not caught as const char*";
}

TEST(EHSCrashRecord, Format)
{
    SetCheckpoint(1023, 118);
    // The checkpoint is set here but also passed to the formatter, which takes date, time and
    // checkpoint as arguments so that its output is fixed.
    const CEHSException fault(EHS_WIN32, static_cast<int32_t>(0xC0000005u), "Access violation.", "", 0);
    // Day 3, month 1, year 2005, hour 9, minute 7 give "3.1.2005" and "9:7" with no zero padding;
    // the three leading newlines separate records in the log.
    EXPECT_EQ(EHSFormatCrashRecord(fault, 3, 1, 2005, 9, 7, 1023, 118),
              "\n\n\n"
              "Date: 3.1.2005\n"
              "Time: 9:7\n"
              "Exception type: Win32.\n"
              "Exception code: -1073741819\n"
              "Exception desc: Access violation.\n"
              "File: \n"
              "Line: 0\n"
              "Last checkpoint:\n"
              "   FileID: 1023\n"
              "   Line:   118\n");

    // Type 9 has no name, and the negative code is printed as it is.
    const CEHSException odd(9, -5, "odd", "level.cpp", 12);
    const std::string record = EHSFormatCrashRecord(odd, 28, 2, 2026, 23, 59, 0, 0);
    EXPECT_NE(record.find("Exception type: Undefined type!\nException code: -5\n"), std::string::npos);
    EXPECT_NE(record.find("File: level.cpp\nLine: 12\n"), std::string::npos);
}

using EHSReportTest = TempDirTest;

TEST_F(EHSReportTest, CrashRecordsAccumulate)
{
    const CEHSException e(EHS_GAME, 0, "first", "a.cpp", 1);
    // Each call appends a record, so both stay in the log, the first before the second.
    e.WriteCrashLog();
    CEHSException(EHS_GAME, 0, "second", "b.cpp", 2).WriteCrashLog();
    const std::string log = EhsLog();
    // rfind from position 0 tests that the log starts with the record's opening.
    EXPECT_EQ(log.rfind("\n\n\nDate: ", 0), 0u);
    EXPECT_NE(log.find("Exception desc: first\n"), std::string::npos);
    EXPECT_NE(log.find("Exception desc: second\n"), std::string::npos);
    EXPECT_LT(log.find("first"), log.find("second"));
}

TEST_F(EHSReportTest, ReportsWorkWithoutAnEngineObject)
{
    // No engine exists here; the reports must still write to the log.
    ASSERT_EQ(CTesser::GetInstance(), nullptr);
    SetCheckpoint(112, 40);
    // A non-Win32 exception shows its File and Line in the framed block.
    EHSReportException(CEHSException(EHS_GENERAL, 0, "Cannot create CTesser object!", "tsr_entry.cpp", 44));
    EHSReportMessage("plain text");
    // A null message prints as empty text after the prefix.
    EHSReportMessage(nullptr);
    EHSReportUnknown();
    EXPECT_EQ(Log(), "\n\n"
                     "|:::::::::::::::::::::::::::::::::::::::::::::::::::|\n"
                     " !!!: Fatal error!\n"
                     " !!!: Error type: General.\n"
                     " !!!: Error code: 0\n"
                     " !!!: Error desc: Cannot create CTesser object!\n"
                     " !!!: Error location: \n"
                     " !!!:    File: tsr_entry.cpp\n"
                     " !!!:    Line: 44\n"
                     " !!!: Last called Lua function name: \n"
                     "|:::::::::::::::::::::::::::::::::::::::::::::::::::|\n"
                     "\n\n"
                     " !!!: plain text\n"
                     " !!!: \n"
                     " !!!: EXCEPTION OF UNKNOWN TYPE!\n");
    // Reporting an exception also writes a crash record to the separate log.
    EXPECT_NE(EhsLog().find("Exception desc: Cannot create CTesser object!\n"), std::string::npos);
}

TEST_F(EHSReportTest, Win32ReportShowsTheCheckpoint)
{
    SetCheckpoint(1025, 321);
    EHSReportException(CEHSException(EHS_WIN32, static_cast<int32_t>(0xC0000094u), "Divide by zero (int).", "", 0));
    const std::string log = Log();
    EXPECT_NE(log.find(" !!!: Error location: \n !!!:    FileID: 1025\n !!!:    Line: 321\n"), std::string::npos);
    // No File line appears for this type.
    EXPECT_EQ(log.find("   File: "), std::string::npos);
}

TEST_F(EHSReportTest, CurrentExceptionIsReportedByKind)
{
    // Each thrower lands in catch (...), so EHSReportCurrentException must find out the kind of
    // exception itself.
    const auto report = [](auto thrower) {
        try {
            thrower();
        } catch (...) {
            EHSReportCurrentException();
        }
    };
    report([] { throw CEHSException(EHS_LUA, 2, "lua failed", "s.cpp", 3); });
    report([] { throw "literal"; });
    report([] {
        static char text[] = "mutable";
        throw static_cast<char*>(text);
    });
    report([] { throw std::string("owned"); });
    // A double matches none of the known kinds and is reported as unknown.
    report([] { throw 3.5; });
    const std::string log = Log();
    EXPECT_NE(log.find(" !!!: Error type: Lua.\n !!!: Error code: 2\n"), std::string::npos);
    // const char*, char* and std::string are all printed as plain messages, in the order they were
    // thrown.
    EXPECT_NE(log.find(" !!!: literal\n !!!: mutable\n !!!: owned\n !!!: EXCEPTION OF UNKNOWN TYPE!\n"),
              std::string::npos);
}

} // namespace
