// Stand-in for the logical-input module.
#include "standin/standin.h"

int InputBlocked = 0;
void InputConsumeAll() {}
