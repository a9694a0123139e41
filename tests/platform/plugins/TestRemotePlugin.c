/* A remote-control plug-in for the tests: every call is appended as one line to the file named
 * by HALVIK_TEST_PLUGIN_LOG ("Transmit <code>", "GetCode", ...). GetCode learns the text of
 * HALVIK_TEST_PLUGIN_CODE and returns HALVIK_TEST_PLUGIN_RESULT (0 when unset); with
 * HALVIK_TEST_PLUGIN_FILL set it fills the whole buffer instead. Built three ways: complete,
 * without ConfigPlugin, and bare (no plug-in function at all). */
#include "plugins/RemoteControlPlugin.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#ifndef HALVIK_TEST_PLUGIN_BARE

static void Record(const char* call, const char* argument) {
    const char* path = getenv("HALVIK_TEST_PLUGIN_LOG");
    if (path == NULL)
        return;
    FILE* log = fopen(path, "a");
    if (log == NULL)
        return;
    if (argument != NULL)
        fprintf(log, "%s %s\n", call, argument);
    else
        fprintf(log, "%s\n", call);
    fclose(log);
}

/* Calls that overlap are recorded as such: the program must never make them. */
static volatile int inside = 0;

static void Enter(const char* call, const char* argument) {
    if (__sync_add_and_fetch(&inside, 1) > 1)
        Record("OVERLAP", call);
    Record(call, argument);
    struct timespec pause = {0, 2000000};
    nanosleep(&pause, NULL);
    __sync_sub_and_fetch(&inside, 1);
}

int Transmit(const char* code) {
    Enter("Transmit", code);
    return 0;
}

int TransmitPronto(const char* code) {
    Enter("TransmitPronto", code);
    return 0;
}

int GetCode(char* buffer) {
    Enter("GetCode", NULL);
    if (getenv("HALVIK_TEST_PLUGIN_FILL") != NULL) {
        memset(buffer, 'A', HALVIK_REMOTE_CODE_BUFFER);
        return 0;
    }
    const char* code = getenv("HALVIK_TEST_PLUGIN_CODE");
    if (code != NULL) {
        strncpy(buffer, code, HALVIK_REMOTE_CODE_BUFFER - 1);
    }
    const char* result = getenv("HALVIK_TEST_PLUGIN_RESULT");
    return result != NULL ? atoi(result) : 0;
}

#ifndef HALVIK_TEST_PLUGIN_WITHOUT_CONFIG
void ConfigPlugin(void) { Enter("ConfigPlugin", NULL); }
#endif

void initPlugin(void) { Enter("initPlugin", NULL); }

void closePlugin(void) { Enter("closePlugin", NULL); }

#else

int NotAPluginFunction(void) { return 0; }

#endif
