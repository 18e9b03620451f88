// The sync engine: pure operations on a workspace (run inside a commit) and the sync run.
export * from './errors';
export * from './records';
export * from './entries';
export * from './batch';
export * from './merge';
export * from './exchange';
export * from './conflicts';
export * from './status';
export * from './run';
export * from './labels';
