/*
 * Remote-control plug-ins: what a plug-in library must offer.
 *
 * A plug-in sends and receives remote-control codes, for example through an infrared
 * transmitter. It is a shared object (.so) in the Plugins/ folder of the program folder,
 * described by a text file Plugins/<any name>.cfg with these lines:
 *
 *     Name=<the name shown to users>
 *     Description=<a description>
 *     Plugin=<file name of the shared object, relative to Plugins/>
 *
 * The programs load the library with dlopen() and find the functions below by these exact
 * names with dlsym(); export them with C linkage. A library needs only the functions of the
 * commands it is used with. Strings are NUL-terminated single-byte text, and code texts are
 * passed on exactly as stored in the layout; their format is the plug-in's own.
 *
 * A library is loaded once per process and never unloaded. The programs never call into one
 * library from two threads at once, so a plug-in needs no locking of its own; but calls may
 * come from different threads one after the other.
 */
#ifndef HALVIK_REMOTE_CONTROL_PLUGIN_H
#define HALVIK_REMOTE_CONTROL_PLUGIN_H

#ifdef __cplusplus
extern "C" {
#endif

/* Sends one code ("Test Code" in the layout editor). The result is not used. */
int Transmit(const char* code);

/* Learns a code from a remote: writes it into `buffer`, which holds 2048 bytes, all zero on
 * entry, as a string of at most 2047 characters and its NUL. Returns 0 when a code was learned;
 * any other value leaves the layout unchanged. */
int GetCode(char* buffer);

/* Shows the plug-in's own settings ("Configure" in the layout editor). */
void ConfigPlugin(void);

/* Called by the server's TV page before it sends the codes of one key press, when exported. */
void initPlugin(void);

/* Looked up but not called; reserved. */
void closePlugin(void);

/* Sends one code from the server's TV page. The result is not used. */
int TransmitPronto(const char* code);

#define HALVIK_REMOTE_CODE_BUFFER 2048

typedef int (*TransmitFunction)(const char* code);
typedef int (*GetCodeFunction)(char* buffer);
typedef void (*ConfigPluginFunction)(void);
typedef void (*InitPluginFunction)(void);
typedef void (*ClosePluginFunction)(void);
typedef int (*TransmitProntoFunction)(const char* code);

#ifdef __cplusplus
}
#endif

#endif
