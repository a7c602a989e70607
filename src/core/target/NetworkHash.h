#pragma once

#include <string>

#include "target/NetworkBundle.h"

class CModelDoc;

// What a network is as it runs, the same wherever it is computed, so that a
// target's stored network and a client's file compare like with like: the
// hex of a 32-byte BLAKE2b over the run's mode, length and step; every block
// but text blocks, each by type, name, script as stored, ports in their
// order and nested network; the links by the ports they join; and the
// included texts by name. Where things lie on the canvas, the view, the order
// blocks are drawn in, text blocks and the desktop pacing (sleep time, CPU
// load) leave it alone. doc is the bundle's network as LoadBundle or
// ReadBundle left it, prepared.
std::string NetworkHash(const CModelDoc& doc, const NetworkBundle& bundle);

// Loads and prepares the bundle as a target does, then hashes it. False with
// the reason in sWhy when the bundle does not load.
bool BundleHash(const NetworkBundle& bundle, std::string& sHash, std::string& sWhy);
