// The program's one random-number generator (MT19937 with the LCG seeding routine).
#pragma once

void InitRandom(int seed);
void sgenrand(unsigned long seed);
unsigned int genrand();
// 0 when n < 2, else a number in 0..n-1.
int RandNum(int n);
