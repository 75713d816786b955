#pragma once

#include "tagclient/UaBinary.h"

#include <string>

namespace ua {

// The node an item name stands for: a node id in its text form ("ns=1;s=Tag", "ns=2;i=5",
// "i=85") is that node; any other name N is the string node "ns=1;s=N".
NodeId nodeIdFromItemName(const std::string &name);

// The text form of a node id: "ns=1;s=Tag", "i=85", "ns=3;i=7".
std::string itemNameOf(const NodeId &id);

} // namespace ua
