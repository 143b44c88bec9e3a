// Writes tournaments of the factory's own mock generator, each played part
// way (into the consolation structures where the kind has them), for
// kvtods to import: DIR/<kind>.json.
'use strict';
const fs = require('fs');
const path = require('path');
const { mocksEngine } = require('tods-competition-factory');

const dir = process.argv[2];
// completionGoal: how many matchUps the generator plays, of 31, 54, 18, 18, 32, 32, 72.
const kinds = {
  single_elimination: { drawSize: 32, participantsCount: 27, drawType: 'SINGLE_ELIMINATION', completionGoal: 20 },
  feed_in: { drawSize: 32, participantsCount: 32, drawType: 'FEED_IN_CHAMPIONSHIP_TO_R16', completionGoal: 40 },
  round_robin: { drawSize: 12, participantsCount: 12, drawType: 'ROUND_ROBIN', completionGoal: 10 },
  // Every group complete, for the finishing orders.
  round_robin_played: { drawSize: 12, participantsCount: 12, drawType: 'ROUND_ROBIN', completionGoal: 18 },
  compass: { drawSize: 16, participantsCount: 16, drawType: 'COMPASS', completionGoal: 24 },
  // Twelve players in the compass of sixteen: four byes in the first round,
  // and structures of byes alone below it, which kv's smaller sections hold
  // without them; played into the consolation sections.
  compass_byes: { drawSize: 16, participantsCount: 12, drawType: 'COMPASS', completionGoal: 14 },
  // Twenty-four in the compass of thirty-two: its West of sixteen places
  // takes the eight losers of East's first round (kv's West has eight) and
  // sends those of its later rounds elsewhere than kv (kv leaves it out).
  compass_byes_32: { drawSize: 32, participantsCount: 24, drawType: 'COMPASS', completionGoal: 20 },
};
for (const [name, profile] of Object.entries(kinds)) {
  const { tournamentRecord } = mocksEngine.generateTournamentRecord({
    drawProfiles: [profile],
    startDate: '2026-02-01', endDate: '2026-02-05', randomWinningSide: true,
  });
  if (!tournamentRecord) throw new Error(`the generator made no ${name} tournament`);
  fs.writeFileSync(path.join(dir, `${name}.json`), JSON.stringify(tournamentRecord, null, 1));
}
