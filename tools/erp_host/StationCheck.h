#pragma once

struct HostOptions;

// erp_host --check: opens the ERP connection, checks the host's own items and lets the station
// library check the station and its lines, printing one row per item (OK, WARN or FAIL, the
// item, a hint). Returns the exit code: 0 when nothing failed, 1 otherwise.
int runStationCheck(const HostOptions &options);
