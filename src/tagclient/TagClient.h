#pragma once

// The tag client library's operations, loaded at run time by name (dlsym). Every name is an
// 8-bit zero-terminated text; every operation returns an integer.
//
// Item names: an OPC UA node id in its text form ("ns=1;s=Linha01.Leitura[3]", "ns=2;i=17",
// "i=2258") names that node; any other name N names the node "ns=1;s=N".
// Server names: the installation setting "tag_servers/<name>" gives the endpoint
// ("opc.tcp://host:port"); a name that is itself an opc.tcp URL is used as it is.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// A tag value as the station exchanges it: its OPC UA built-in type and its text.
typedef struct TagClientVariant {
    int32_t type;        // 0 empty, 1 Boolean, 4 Int16, 6 Int32, 11 Double, 12 String, ...
    char text[256];      // the value as text; numbers in decimal with '.' as decimal point
} TagClientVariant;

// OPC Data Access qualities reported by ReadOPCItem.
enum { TagQualityBad = 0, TagQualityUncertain = 64, TagQualityGood = 192 };

// The connection handle (1, 2, ...), or -1 when the server cannot be reached.
typedef int (*ConnectOPCFn)(const char *machineName, const char *serverName, int enableBuffering);
// The group handle, or -1. A group of a buffered connection keeps its items' values current
// through a subscription; updateRateMs 0 asks for the fastest rate.
typedef int (*AddOPCGroupFn)(int connection, const char *groupName, int *updateRateMs, float *deadBand);
// How many item names the server offers (its variables under the Objects folder), or -1.
typedef int (*NumberOfOPCItemsFn)(int connection);
// 1 and the name of item number `index` (from 0) in `name`; 0 when there is no such item.
typedef int (*GetOPCItemNameFn)(int connection, int index, char *name, int nameSize);
// The item handle, or -1 when the tag does not exist or cannot be monitored.
typedef int (*AddOPCItemFn)(int connection, int group, const char *itemName);
// 1 and the tag's value, time stamp (UA DateTime: 100 ns since 1601, as a FILETIME) and quality;
// 0 on failure. A buffered connection answers from its buffer.
typedef int (*ReadOPCItemFn)(int connection, int group, int item, TagClientVariant *value, int64_t *timeStamp,
                             int *quality);
// The time stamp as an OLE date (days since 1899-12-30); 1, or 0 on failure.
typedef int (*ConvertFileTimeToVBDateFn)(const int64_t *timeStamp, double *date);
// Writes the text, converted to the tag's own type; 1, or 0 when the server refused it.
typedef int (*WriteOPCItemFn)(int connection, int group, int item, const TagClientVariant *value, int asynchronous);
typedef int (*RemoveOPCItemFn)(int connection, int group, int item);
typedef int (*RemoveOPCGroupFn)(int connection, int group);
typedef int (*DisconnectOPCFn)(int connection);

// Beyond the eleven: waits up to timeoutMs for a new value of a buffered item (1), or the time
// running out (0); -1 on failure.
typedef int (*WaitOPCItemChangeFn)(int connection, int group, int item, int timeoutMs);
// The text of the last failure on the calling thread; returns its length.
typedef int (*GetOPCLastErrorFn)(char *text, int size);
// 1 while the connection is up; 0 while it is lost (the library connects again by itself,
// after 1 s, doubling up to 30 s between attempts, and keeps every handle); -1 for no such
// connection.
typedef int (*GetOPCConnectionStateFn)(int connection);

int ConnectOPC(const char *machineName, const char *serverName, int enableBuffering);
int AddOPCGroup(int connection, const char *groupName, int *updateRateMs, float *deadBand);
int NumberOfOPCItems(int connection);
int GetOPCItemName(int connection, int index, char *name, int nameSize);
int AddOPCItem(int connection, int group, const char *itemName);
int ReadOPCItem(int connection, int group, int item, TagClientVariant *value, int64_t *timeStamp, int *quality);
int ConvertFileTimeToVBDate(const int64_t *timeStamp, double *date);
int WriteOPCItem(int connection, int group, int item, const TagClientVariant *value, int asynchronous);
int RemoveOPCItem(int connection, int group, int item);
int RemoveOPCGroup(int connection, int group);
int DisconnectOPC(int connection);
int WaitOPCItemChange(int connection, int group, int item, int timeoutMs);
int GetOPCLastError(char *text, int size);
int GetOPCConnectionState(int connection);

#ifdef __cplusplus
}
#endif
