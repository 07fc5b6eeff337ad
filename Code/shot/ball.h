// Ball catalogue and the current ball.
#pragma once

// Index into the ball catalogue, 0..13.
typedef int BallEnum;
