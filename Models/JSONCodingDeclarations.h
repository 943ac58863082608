#pragma once

// What a record header needs to declare its JSON form: the names of the coding, without
// Boost.JSON itself, so code that only uses a record does not compile the JSON library.
// Code that encodes or decodes includes Models/JSONCoding.h.

#include "Models/UuidText.h"

#include <boost/json/fwd.hpp>

struct CodingContext;
class JsonTextWriter;

template<typename T>
struct JsonCoding;
