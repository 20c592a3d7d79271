// Design objects as the text and the store release them.
#pragma once

struct DOCUMENTSTR;
struct OBJECTSTR;

// Frees an object with everything it owns.
void objFree(DOCUMENTSTR* document, OBJECTSTR* object);
