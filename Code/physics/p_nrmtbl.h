// Pin-profile tables: contact-normal tilt by height, floor contact offset by tilt, base rim.
#pragma once

extern const float NormTable1[64];  // bottom and neck spheres
extern const float NormTable2[64];  // centre and top spheres against the ball and pins
extern const float NormTableX[64];  // centre and top spheres against the lane's edges
extern const float ContactOffset[65];
extern const float WobbleRingUp[27];
extern const float WobbleRingDown[27];
