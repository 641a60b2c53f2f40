// Golden frames: the board's front buffer against a reviewed hash, with the picture kept beside the
// tests as tests/golden/<name>.png for people. VUZ_UPDATE_GOLDEN=1 rewrites the picture and prints the
// new hash; only look at the picture before taking the hash into the test.
#pragma once

void expectFrontBufferGolden(const char* name, const char* hash);
