// What every step is given: the element the instance under test lives in, and the usage
// events that instance recorded.
import type { RecordedEvent } from '../../boot';

export interface StepContext {
  root: HTMLElement;
  recorded: RecordedEvent[];
}

export type Step = (context: StepContext) => Promise<void>;
