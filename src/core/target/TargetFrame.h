#pragma once

#include <string>

#include "target/TargetProtocol.h"

// One message as a peer sent it: its type and payload, the MAC checked.
struct TargetFrame {
    TargetProtocol::MessageType nType = TargetProtocol::MessageType::kOk;
    std::string sPayload;
};
