// The export mark of the kvos library: the library is built with hidden
// visibility, so only what its headers mark with KVOSAPI is its interface.
#pragma once

#define KVOSAPI __attribute__((visibility("default")))
